// The embedded font through the program's own loader and text drawers.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/builtin_lookup.h"
#include "assets/font_picture.h"
#include "gfx/font.h"
#include "gfx/pcx.h"
#include "platform/files.h"

namespace {

using namespace font_picture;

// Marks bytes that no loader has written. The page is filled with it before loading, so a byte
// that still holds it afterwards was left alone.
constexpr std::uint8_t Untouched = 0xA5;

class LoadedFont : public testing::Test {
protected:
    // Loads the picture once for the suite, since the tests only read it. The loader takes a path,
    // so the embedded bytes first go through a real file, which is gone again before any test
    // runs.
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("assets-font-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::string path = (dir / "font2.pcx").string();
        const BuiltinFile* file = FindBuiltin("font2.pcx");
        ASSERT_NE(file, nullptr);
        WriteWholeFileOrHalt(path, file->bytes, file->size);
        font_ = std::make_unique<Page>();
        font_->bytes.fill(Untouched);
        LoadPcx(path, *font_);
        std::filesystem::remove_all(dir);
    }
    static void TearDownTestSuite() { font_.reset(); }

    static inline std::unique_ptr<Page> font_;
};

TEST_F(LoadedFont, FillsExactlyTheFirst25600BytesAsTheFileSays)
{
    std::vector<std::uint8_t> expected = DecodeByLines(BuiltinBytes("font2.pcx"));
    // 320 x 80 pixels, one byte each.
    ASSERT_EQ(expected.size(), 25600u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), font_->bytes.begin()));
    EXPECT_TRUE(
        std::all_of(font_->bytes.begin() + 25600, font_->bytes.end(), [](std::uint8_t b) { return b == Untouched; }));
}

TEST_F(LoadedFont, EachCharacterDrawsItsDesignedGlyph)
{
    std::map<char, std::vector<std::string>> designs = ReadDesigns();
    for (const Band& band : Bands) {
        for (int i = 0; i < band.count; ++i) {
            char c = static_cast<char>(band.first + i);
            auto picture = std::make_unique<Page>();
            // On a page of zeros every 99 must come from the drawing below.
            picture->bytes.fill(0);
            DrawText(std::string(1, c), 40, 20, *font_, *picture, 99);
            GlyphBox box = FindGlyph(static_cast<std::uint8_t>(c));
            const std::vector<std::string>& rows = designs[c];
            int designed = 0;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                for (int col = 0; col < 20; ++col) {
                    // Column 0 of a design lands 5 pixels right of the x given to DrawText, so
                    // here at 45.
                    int x = 40 + 5 + col;
                    // The ink starts firstRow - top rows below the top of the glyph's box, and the
                    // design holds only ink rows, so r counts from there.
                    int y = 20 + band.firstRow - box.top + static_cast<int>(r);
                    bool ink = rows[r][col] == '#';
                    designed += ink;
                    EXPECT_EQ((*picture)[static_cast<std::uint16_t>(320 * y + x)] == 99, ink)
                        << "glyph " << c << " at " << col << "," << r;
                }
            }
            // Counts over the whole page, because the loop above looks only at the design's own
            // cells and would miss stray ink beside them.
            int drawn = static_cast<int>(std::count(picture->bytes.begin(), picture->bytes.end(), 99));
            EXPECT_EQ(drawn, designed) << "glyph " << c << " drew outside its design";
        }
    }
}

TEST_F(LoadedFont, NeighbouringGlyphsNeverShareAPixel)
{
    // Added up, a pixel that two neighbours both ink would hold 30.
    for (const char* text : {"ABCDEFGHIJKLMNOPQ", "RSTUVWXYZ0123456", "789", "LUMINA K77", "MWMW"}) {
        auto picture = std::make_unique<Page>();
        picture->bytes.fill(0);
        DrawTextAdd(text, 0, 40, *font_, *picture, 0);
        for (int x = 0; x < 319; ++x) {
            // The 16 rows from the y given to DrawTextAdd.
            for (int y = 40; y < 56; ++y) {
                std::uint8_t here = (*picture)[static_cast<std::uint16_t>(320 * y + x)];
                ASSERT_NE(here, 30) << text << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
