// The three averaging filters: exact smears of a single bright byte, the
// ranges they leave alone, and the wrap of the texture filter.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "gfx/cpu_features.h"
#include "gfx/pages.h"
#include "gfx_test_pages.h"

namespace {

constexpr std::uint32_t Centre = 320 * 100 + 160;

// Every offset of the page against a map of expected non-background bytes.
void ExpectOnly(const Page& page, const std::map<std::int32_t, std::uint8_t>& expected, std::uint32_t origin,
                std::uint8_t background)
{
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        const auto found = expected.find(static_cast<std::int32_t>(o) - static_cast<std::int32_t>(origin));
        const std::uint8_t want = found == expected.end() ? background : found->second;
        ASSERT_EQ(page.bytes[o], want) << "offset " << o << " (" << static_cast<std::int32_t>(o - origin) << ")";
    }
}

TEST(BlurPage8, SmearsASingleByteTowardsHigherOffsets)
{
    auto page = FilledPage(0);
    page->bytes[Centre] = 64;
    BlurPage8(*page);
    ExpectOnly(*page,
               {{+1, 10},
                {+2, 8},
                {+320, 8},
                {+319, 9},
                {+318, 2},
                {+317, 1},
                {0, 4},
                {-1, 3},
                {-2, 1},
                {-320, 1},
                {-319, 2},
                {-318, 2},
                {-317, 1}},
               Centre, 0);
}

TEST(BlurPageInto, AveragesFourNeighboursIntoTheDestination)
{
    auto source = FilledPage(0);
    source->bytes[Centre] = 200;
    auto destination = FilledPage(0);
    BlurPageInto(*source, *destination);
    ExpectOnly(*destination, {{-1, 50}, {+1, 50}, {-320, 50}, {+320, 50}}, Centre, 0);
}

TEST(BlurPageInto, WritesOffsets321To63680Only)
{
    // 255 everywhere needs the whole 16-bit sum (1020) to come out as 255.
    for (const std::uint8_t value : {std::uint8_t{40}, std::uint8_t{255}}) {
        auto source = FilledPage(value);
        auto destination = FilledPage(7);
        BlurPageInto(*source, *destination);
        for (std::uint32_t o = 0; o < PageBytes; ++o) {
            ASSERT_EQ(destination->bytes[o], (o >= 321 && o <= 63680) ? value : 7) << o << " value " << int{value};
        }
    }
}

TEST(BlurPageInto, ReadsTheByteBehindThePictureForTheLastRow)
{
    // o = 63680 takes its sample below from offset 64000.
    auto source = FilledPage(0);
    source->bytes[64000] = 200;
    auto destination = FilledPage(0);
    BlurPageInto(*source, *destination);
    EXPECT_EQ(destination->bytes[63680], 50);
    EXPECT_EQ(destination->bytes[63679], 0);
}

TEST(BlurPage8, KeepsOffsetsOutsideItsRange)
{
    auto page = PatternPage();
    BlurPage8(*page);
    for (std::uint32_t o = 0; o <= 320; ++o) ASSERT_EQ(page->bytes[o], PatternByte(o)) << o;
    for (std::uint32_t o = 63681; o < PageBytes; ++o) ASSERT_EQ(page->bytes[o], PatternByte(o)) << o;
}

TEST(Filters, LeaveAPageOfOneValueUnchanged)
{
    for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{137}, std::uint8_t{255}}) {
        auto page = FilledPage(value);
        BlurPage8(*page);
        EXPECT_EQ(page->bytes, FilledPage(value)->bytes) << "BlurPage8 " << int{value};
        BlurTexture(*page);
        EXPECT_EQ(page->bytes, FilledPage(value)->bytes) << "BlurTexture " << int{value};
    }
}

TEST(BlurTexture, SmoothsThePageAsOneRingAndNeverWritesOffsetZero)
{
    // Offset 0 is seen through the wrap by the top offsets (o + 1 from
    // 65535, o + 256 from 65280) while it still holds its old value, and
    // the downward walk carries new values on to lower offsets.
    auto page = FilledPage(0);
    page->bytes[0] = 200;
    BlurTexture(*page);
    ExpectOnly(*page, {{0, 200},   {1, 50},     {253, 3},    {254, 9},   {255, 25},   {256, 50},   {64766, 1},
                       {64767, 3}, {64768, 3},  {65021, 1},  {65022, 4}, {65023, 9},  {65024, 12}, {65277, 3},
                       {65278, 9}, {65279, 25}, {65280, 50}, {65533, 3}, {65534, 12}, {65535, 50}},
               0, 0);
}

// Noise of every byte value, pages that push the sums to their ends, and
// black ones with a few bright bytes.
std::vector<std::unique_ptr<Page>> TrialPages()
{
    std::vector<std::unique_ptr<Page>> pages;
    std::mt19937 random(13);
    for (int trial = 0; trial < 4; ++trial) {
        auto page = std::make_unique<Page>();
        for (auto& b : page->bytes) b = static_cast<std::uint8_t>(random());
        pages.push_back(std::move(page));
    }
    // Black and white at random: the chain swings the most from byte to
    // byte, so the lanes' guessed starts are the most often wrong.
    auto stark = std::make_unique<Page>();
    for (auto& b : stark->bytes) b = random() % 2 == 0 ? 0 : 255;
    pages.push_back(std::move(stark));
    pages.push_back(FilledPage(255));
    pages.push_back(PatternPage());
    // Black with a few bright bytes: runs of nothing but black beside lit
    // ones, as around the titles' letters; and black with one bright byte
    // just past the last offset blurred, which the top offsets reach only
    // as their right neighbours.
    for (int sparse : {3, 60}) {
        auto page = FilledPage(0);
        for (int k = 0; k < sparse; ++k)
            page->bytes[random() % PageBytes] = static_cast<std::uint8_t>(1 + random() % 255);
        pages.push_back(std::move(page));
    }
    for (std::uint32_t beyond : {63681u, 63682u}) {
        auto page = FilledPage(0);
        page->bytes[beyond] = 255;
        pages.push_back(std::move(page));
    }
    return pages;
}

TEST(FasterFilters, GiveTheBytesOfTheOneByteForms)
{
    for (const auto& trial : TrialPages()) {
        // Each path the processor allows: AVX-512, AVX2 and SSE2.
        for (const int path : {512, 2, 0}) {
            const bool avx2 = path != 0;
            AllowAvx2(avx2);
            AllowAvx512Vbmi(path == 512);
            auto fast = std::make_unique<Page>(*trial);
            auto plain = std::make_unique<Page>(*trial);
            BlurPage8(*fast);
            BlurPage8Scalar(*plain);
            ASSERT_EQ(fast->bytes, plain->bytes) << "BlurPage8 path " << path;

            fast = FilledPage(9);
            plain = FilledPage(9);
            BlurPageInto(*trial, *fast);
            BlurPageIntoScalar(*trial, plain->data());
            ASSERT_EQ(fast->bytes, plain->bytes) << "BlurPageInto avx2 " << avx2;
        }
        AllowAvx2(true);
        AllowAvx512Vbmi(true);

        auto fast = std::make_unique<Page>(*trial);
        auto plain = std::make_unique<Page>(*trial);
        BlurTexture(*fast);
        BlurTextureScalar(*plain);
        ASSERT_EQ(fast->bytes, plain->bytes) << "BlurTexture";
    }
}

TEST(FasterFilters, BlurIntoItsOwnPageKeepsTheDownwardWalk)
{
    // In place the walk reads bytes it has just written above each offset.
    for (const auto& trial : TrialPages()) {
        auto fast = std::make_unique<Page>(*trial);
        auto plain = std::make_unique<Page>(*trial);
        BlurPageInto(*fast, fast->data());
        BlurPageIntoScalar(*plain, plain->data());
        ASSERT_EQ(fast->bytes, plain->bytes);
    }
}

}  // namespace
