// The font picture as the tests read it, independently of the font tool
// and of the program's loader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace font_picture {

constexpr int Width = 320;
constexpr int Height = 80;

struct Band {
    char first;
    int count;
    int firstRow;  // ink rows of the band in the image
    int lastRow;
};
constexpr Band Bands[] = {{'A', 10, 2, 14}, {'K', 10, 18, 30}, {'U', 6, 34, 46}, {'0', 10, 50, 63}};

inline int Word(const std::vector<std::uint8_t>& b, int at)
{
    return b[at] | (b[at + 1] << 8);
}

// Decodes the run-length stream scan line by scan line, as a standard PCX
// reader does; a run that crosses a line end or a stream that does not end
// exactly before the palette marker fails the test.
inline std::vector<std::uint8_t> DecodeByLines(const std::vector<std::uint8_t>& file)
{
    std::vector<std::uint8_t> pixels;
    std::size_t at = 128;
    const std::size_t end = file.size() - 769;
    for (int line = 0; line < Height; ++line) {
        std::size_t lineEnd = pixels.size() + Width;
        while (pixels.size() < lineEnd) {
            EXPECT_LT(at, end) << "stream ends inside line " << line;
            if (at >= end) return pixels;
            std::uint8_t b = file[at++];
            std::size_t count = 1;
            if (b >= 192) {
                count = b - 192u;
                EXPECT_GE(count, 1u) << "empty run at file offset " << at - 1;
                EXPECT_LT(at, end);
                if (at >= end) return pixels;
                b = file[at++];
            }
            EXPECT_LE(pixels.size() + count, lineEnd) << "run crosses the end of line " << line;
            pixels.insert(pixels.end(), count, b);
        }
        pixels.resize(lineEnd);
    }
    EXPECT_EQ(at, end) << "bytes left between the picture and the palette marker";
    return pixels;
}

// The glyphs as designed in assets/font_glyphs.txt, read independently of
// the font tool: each block is the character, then its rows of '#' and '.'.
inline std::map<char, std::vector<std::string>> ReadDesigns()
{
    std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "../../assets/font_glyphs.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::map<char, std::vector<std::string>> designs;
    char current = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line.size() == 1) {
            current = line[0];
        } else {
            designs[current].push_back(line);
        }
    }
    return designs;
}

}  // namespace font_picture
