// The font tool's PCX coding on lines the font itself never has: long runs,
// bytes that look like counts, a line that ends in the middle of a run.
#include <gtest/gtest.h>

#include <vector>

#include "font/pcx_writer.h"

namespace {

// The loader's rule: a byte of 192 or more is a count for the byte after it.
std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& file)
{
    std::vector<std::uint8_t> out;
    for (std::size_t at = 128; at < file.size() - 769; ++at) {
        std::uint8_t b = file[at];
        if (b >= 192) {
            out.insert(out.end(), b - 192u, file[++at]);
        } else {
            out.push_back(b);
        }
    }
    return out;
}

TEST(PcxEncoding, LinesThatNeedCountsComeBackUnchanged)
{
    const int width = 130, height = 3;
    std::vector<std::uint8_t> pixels;
    for (int x = 0; x < width; ++x) pixels.push_back(x < 127 ? 200 : 7);  // a run longer than 2 x 63
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint8_t>(190 + x % 5));  // lone 192..194
    for (int x = 0; x < width; ++x) pixels.push_back(x == 129 ? 255 : 0);  // run up to the last byte
    std::vector<std::uint8_t> file = EncodePcx(pixels, width, height, VgaTextPalette());
    EXPECT_EQ(Decode(file), pixels);

    // No run is longer than 63 or crosses into the next line: the first
    // line alone is 127 x 200 as 63 + 63 + 1, then three 7s.
    const std::vector<std::uint8_t> firstLine = {255, 200, 255, 200, 193, 200, 195, 7};
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 128, file.begin() + 128 + 8), firstLine);
    EXPECT_EQ(file[file.size() - 769], 12);
    EXPECT_EQ(file[8] | (file[9] << 8), width - 1);
    EXPECT_EQ(file[66] | (file[67] << 8), width);
}

}  // namespace
