/*
 * Splits the text into named glyphs and then checks each one against the size of its place in the
 * font image. A first pass collects rows under the latest glyph name without judging them. A
 * second goes through A-Z and 0-9 in that order, so a shape fault is reported in alphabet order
 * and not in file order. Either pass stops at its first fault and leaves the message in the set's
 * error.
 */
#include "glyph_text.h"

#include <sstream>

#include "font_layout.h"

namespace {

bool IsSkipped(const std::string& line)
{
    return line.empty() || line[0] == ';';
}

// The character must be one that PlaceOf knows, since its result is used without a test. Returns
// an empty string when the glyph is good.
std::string CheckGlyph(char c, const GlyphRows& rows)
{
    std::string name = std::string("glyph ") + c;
    GlyphPlace place = *PlaceOf(c);
    if (static_cast<int>(rows.size()) != place.rows) {
        return name + ": " + std::to_string(rows.size()) + " rows, its band has " + std::to_string(place.rows);
    }
    bool inked = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        if (static_cast<int>(row.size()) != InkWidth) {
            return name + ", row " + std::to_string(r + 1) + ": " + std::to_string(row.size()) + " columns, not " +
                std::to_string(InkWidth);
        }
        for (char p : row) {
            if (p != '#' && p != '.') {
                return name + ", row " + std::to_string(r + 1) + ": unexpected '" + p + "'";
            }
            inked = inked || p == '#';
        }
    }
    if (!inked) return name + ": no ink";
    return {};
}

}  // namespace

GlyphSet ReadGlyphText(const std::string& text)
{
    GlyphSet set;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    char current = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // With Windows line ends the carriage return would otherwise count as one more column.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (IsSkipped(line)) continue;
        // Only a lone A-Z or 0-9 is a name. Any other line, even of one character, is taken as a
        // row and left for CheckGlyph to refuse.
        if (line.size() == 1 && PlaceOf(line[0])) {
            current = line[0];
            if (set.glyphs.count(current)) {
                set.error = "line " + std::to_string(lineNumber) + ": glyph " + current + " again";
                return set;
            }
            // This creates the entry with no rows, so that a name followed directly by itself is
            // still found to be repeated.
            set.glyphs[current];
            continue;
        }
        if (current == 0) {
            set.error = "line " + std::to_string(lineNumber) + ": row before the first glyph name";
            return set;
        }
        set.glyphs[current].push_back(line);
    }
    for (const char* group : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"}) {
        for (const char* c = group; *c; ++c) {
            auto found = set.glyphs.find(*c);
            if (found == set.glyphs.end()) {
                set.error = std::string("glyph ") + *c + " is missing";
                return set;
            }
            set.error = CheckGlyph(*c, found->second);
            if (!set.error.empty()) return set;
        }
    }
    return set;
}
