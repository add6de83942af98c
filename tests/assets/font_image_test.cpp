// The embedded font image: a PCX file that the text drawers can use as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/builtin_lookup.h"
#include "assets/font_picture.h"

namespace {

using namespace font_picture;

// Where a glyph's box starts, by the text drawers' rule.
std::pair<int, int> BoxOf(char c)
{
    // Letters fill three rows of cells 30 pixels apart: 'A' (n = 0) starts at 0,0, 'K' (10) at
    // 0,15 and 'U' (20) at 0,33. Digits lie below 65 and so give a negative n: '0' has n = -17 and
    // starts at 0,49, '9' has n = -8 and starts at 270,49.
    int n = c - 65;
    if (n < 0) return {(n + 17) * 30, 49};
    if (n < 10) return {n * 30, 0};
    if (n < 20) return {(n - 10) * 30, 15};
    return {(n - 20) * 30, 33};
}

// Both end rows belong to the band; nullptr means that the row lies in none.
const Band* BandAt(int row)
{
    for (const Band& band : Bands) {
        if (row >= band.firstRow && row <= band.lastRow) return &band;
    }
    return nullptr;
}

// The file is decoded once for the whole suite and shared by its tests, which only read it. At
// checks no bounds, so the tests that use it first assert the full pixel count.
class FontImage : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        file_ = BuiltinBytes("font2.pcx");
        // There must be room for the 128-byte header and the 769-byte palette block, with at least
        // one byte of picture between them.
        ASSERT_GT(file_.size(), 128u + 769u);
        pixels_ = DecodeByLines(file_);
    }
    static std::uint8_t At(int x, int y) { return pixels_[y * Width + x]; }

    static inline std::vector<std::uint8_t> file_;
    static inline std::vector<std::uint8_t> pixels_;
};

TEST_F(FontImage, HeaderDescribesAn8BitPictureOf320By80)
{
    struct Field {
        const char* name;
        int offset;
        int size;
        int value;
    };
    // The maxima are inclusive: 319 and 79 stand for 320 columns and 80 rows.
    const Field fields[] = {
        {"manufacturer", 0, 1, 10},     {"version", 1, 1, 5}, {"encoding", 2, 1, 1},
        {"bits per pixel", 3, 1, 8},    {"x min", 4, 2, 0},   {"y min", 6, 2, 0},
        {"x max", 8, 2, 319},           {"y max", 10, 2, 79}, {"planes", 65, 1, 1},
        {"bytes per line", 66, 2, 320},
    };
    for (const Field& f : fields) {
        int value = f.size == 1 ? file_[f.offset] : Word(file_, f.offset);
        EXPECT_EQ(value, f.value) << f.name;
    }
    // The palette block is the marker and then 256 colours of 3 bytes, 1 + 768 = 769 bytes from
    // the end.
    EXPECT_EQ(file_[file_.size() - 769], 12) << "palette marker";
    // Colour 15, the ink, must not be black in the file's own palette.
    std::size_t ink = file_.size() - 768 + 3 * 15;
    EXPECT_GT(file_[ink] + file_[ink + 1] + file_[ink + 2], 0);
}

TEST_F(FontImage, DecodesToExactly25600BytesOfBackgroundAndInk)
{
    ASSERT_EQ(pixels_.size(), 25600u);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        ASSERT_TRUE(pixels_[i] == 0 || pixels_[i] == 15) << "byte " << int(pixels_[i]) << " at " << i;
    }
}

TEST_F(FontImage, InkLiesOnlyInTheGlyphAreasOfTheBands)
{
    ASSERT_EQ(pixels_.size(), 25600u);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (!At(x, y)) continue;
            const Band* band = BandAt(y);
            ASSERT_NE(band, nullptr) << "ink on row " << y;
            // For example, x = 47 is cell 1, column 17. Ink may use the 20 columns 5 to 24 of a
            // cell, which is also the width of a design row.
            int cell = x / 30;
            ASSERT_LT(cell, band->count) << "ink in empty cell " << cell << " at row " << y;
            int column = x % 30;
            ASSERT_TRUE(column >= 5 && column <= 24) << "ink in cell column " << column << " at " << x << "," << y;
        }
    }
}

TEST_F(FontImage, EveryGlyphIsInkedDistinctAndAsDesigned)
{
    ASSERT_EQ(pixels_.size(), 25600u);
    std::map<char, std::vector<std::string>> designs = ReadDesigns();
    std::set<std::array<std::uint8_t, 16 * 32>> seen;
    for (const Band& band : Bands) {
        for (int i = 0; i < band.count; ++i) {
            char c = static_cast<char>(band.first + i);
            auto [boxX, boxTop] = BoxOf(c);
            // A box is 32 pixels wide but cells are 30 apart, so it takes in two columns of the
            // next cell. They stay background, because ink starts at column 5.
            std::array<std::uint8_t, 16 * 32> box{};
            for (int k = 0; k < 16; ++k) {
                for (int j = 0; j < 32; ++j) box[static_cast<std::size_t>(32 * k + j)] = At(boxX + j, boxTop + k);
            }
            EXPECT_NE(std::count(box.begin(), box.end(), 15), 0) << "glyph " << c << " is empty";
            // insert reports false when an equal box is already in the set, which is how a
            // repeated glyph shows.
            EXPECT_TRUE(seen.insert(box).second) << "glyph " << c << " repeats another";

            // A character without a design gets an empty entry from operator[], and the row count
            // below then fails for it.
            const std::vector<std::string>& rows = designs[c];
            ASSERT_EQ(static_cast<int>(rows.size()), band.lastRow - band.firstRow + 1) << "design of " << c;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                ASSERT_EQ(rows[r].size(), 20u) << "design of " << c;
                for (int col = 0; col < 20; ++col) {
                    int x = boxX + 5 + col;
                    // Design rows are counted from the band's first row, not from the top of the
                    // drawers' box.
                    int y = band.firstRow + static_cast<int>(r);
                    EXPECT_EQ(At(x, y) != 0, rows[r][col] == '#') << "glyph " << c << " at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
