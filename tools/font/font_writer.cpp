// font_writer GLYPHS.txt OUT.pcx: makes the font image from the glyph text.
#include <cstdio>

#include "embed/host_files.h"
#include "font/font_image.h"
#include "font/font_layout.h"
#include "font/glyph_text.h"
#include "font/pcx_writer.h"

// Returns 2 for a wrong call and 1 when reading, checking or writing fails.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_writer GLYPHS.txt OUT.pcx\n");
        return 2;
    }
    std::optional<std::string> text = ReadHostFile(argv[1]);
    if (!text) return 1;
    GlyphSet set = ReadGlyphText(*text);
    // This must come before the picture is made: after an error, glyphs may be absent or of the
    // wrong size.
    if (!set.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], set.error.c_str());
        return 1;
    }
    std::vector<std::uint8_t> pcx = EncodePcx(MakeFontImage(set), FontWidth, FontHeight, VgaTextPalette());
    return WriteHostFile(argv[2], pcx) ? 0 : 1;
}
