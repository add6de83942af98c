// The native monitor's picture of one frame, for the page's test to compare
// its canvas with: reads the 320 x 200 frame as shown (0x00RRGGBB words,
// little-endian) on standard input and writes the monitor's picture at
// WIDTH x HEIGHT in the same words on standard output. The frame's colours
// become the indices and 6-bit palette they came from.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/crt_monitor.h"
#include "platform/display.h"

namespace {

int Fail(const char* why)
{
    std::fprintf(stderr, "crt_picture: %s\n", why);
    return 2;
}

// The 6-bit component that the display expands to value.
std::optional<std::uint8_t> SixBits(std::uint32_t value)
{
    for (int c = 0; c < 64; ++c) {
        if (ExpandComponent(static_cast<std::uint8_t>(c)) == value) return static_cast<std::uint8_t>(c);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return Fail("usage: crt_picture WIDTH HEIGHT crt|crt:flat < frame > picture");
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const std::optional<Look> look = ParseLook(argv[3]);
    if (width <= 0 || height <= 0 || !look || *look == Look::Sharp) return Fail("a size and a CRT look, please");
    std::vector<std::uint32_t> frame(ScreenBytes);
    if (std::fread(frame.data(), sizeof(std::uint32_t), frame.size(), stdin) != frame.size()) {
        return Fail("standard input holds no whole 320 x 200 frame");
    }
    std::vector<std::uint8_t> screen(ScreenBytes), palette(768, 0);
    std::map<std::uint32_t, std::uint8_t> indices;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const std::uint32_t colour = frame[i] & 0xFFFFFFu;
        auto found = indices.find(colour);
        if (found == indices.end()) {
            if (indices.size() == 256) return Fail("more than 256 colours");
            const auto index = static_cast<std::uint8_t>(indices.size());
            for (int c = 0; c < 3; ++c) {
                const std::optional<std::uint8_t> six = SixBits(colour >> (16 - 8 * c) & 255u);
                if (!six) return Fail("a colour no 6-bit palette gives");
                palette[index * 3 + c] = *six;
            }
            found = indices.emplace(colour, index).first;
        }
        screen[i] = found->second;
    }
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    CrtMonitor(*look).Draw(screen.data(), palette.data(), picture.data(), width, height);
    if (std::fwrite(picture.data(), sizeof(std::uint32_t), picture.size(), stdout) != picture.size()) {
        return Fail("standard output took not the whole picture");
    }
    return 0;
}
