// Reading the glyph designs of assets/font_glyphs.txt.
#pragma once

#include <map>
#include <string>
#include <vector>

// One glyph as written: rows of '#' (ink) and '.' (background).
using GlyphRows = std::vector<std::string>;

struct GlyphSet {
    std::map<char, GlyphRows> glyphs;
    std::string error;  // empty when the text was read and checked
};

// Parses the text and checks that A-Z and 0-9 each appear exactly once,
// with as many rows as the ink rows of their band, each row InkWidth
// columns of '#' and '.', and at least one ink pixel.
GlyphSet ReadGlyphText(const std::string& text);
