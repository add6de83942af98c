// The --stats checksum's hash: FNV-1a's published values, and the form that
// splits the chain against the plain one on pages of every kind, at the
// lengths around its groups of bytes and from starts with every low byte
// that matters to it.
#include "parts/frame_checksum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string_view>
#include <vector>

namespace {

std::uint64_t OfText(std::string_view text)
{
    return Fnv1a(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), Fnv1aStart);
}

TEST(FrameChecksumHash, GivesFnv1asPublishedValues)
{
    EXPECT_EQ(OfText(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(OfText("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(OfText("foobar"), 0x85944171f73967e8ull);
}

std::vector<std::uint8_t> Page(const char* kind)
{
    std::vector<std::uint8_t> page(64768);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < page.size(); ++i) {
        const std::string_view k = kind;
        page[i] = k == "zero" ? 0
            : k == "ff"       ? 0xFF
            : k == "ramp"     ? static_cast<std::uint8_t>(i)
                              : static_cast<std::uint8_t>(random());
    }
    return page;
}

TEST(FrameChecksumHash, TheSplitChainGivesThePlainValue)
{
    const std::size_t lengths[] = {0, 1, 63, 64, 65, 255, 256, 257, 1023, 1024, 1025, 1300, 64000, 64768};
    const std::uint64_t starts[] = {Fnv1aStart, 0, ~0ull, 0x0123456789abcd80ull, 0xfedcba987654327full};
    for (const char* kind : {"zero", "ff", "ramp", "noise"}) {
        const std::vector<std::uint8_t> page = Page(kind);
        for (const std::size_t length : lengths) {
            for (const std::uint64_t start : starts) {
                EXPECT_EQ(Fnv1a(page.data(), length, start), Fnv1aPlain(page.data(), length, start))
                    << kind << ", " << length << " bytes, from " << std::hex << start;
            }
        }
    }
}

}  // namespace
