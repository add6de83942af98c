/*
 * Turns the shape text into a BallShape, one keyword line at a time. ReadShapeText cuts off
 * comments and takes the keyword; ReadValues stores the numbers straight into the shape. The first
 * bad line ends the reading, and error then says why.
 */
#include "shape_text.h"

#include <sstream>

namespace {

// Reads one keyword's values; false when they are not all there.
bool ReadValues(std::istringstream& line, BallShape& shape, const std::string& key)
{
    if (key == "rings") return static_cast<bool>(line >> shape.rings);
    if (key == "segments") return static_cast<bool>(line >> shape.segments);
    if (key == "radius") return static_cast<bool>(line >> shape.radius);
    if (key == "limits") return static_cast<bool>(line >> shape.minRadius >> shape.maxRadius);
    if (key == "wave") {
        Wave wave{};
        if (!(line >> wave.weight >> wave.latitudeFactor >> wave.longitudeFactor >> wave.phase)) {
            return false;
        }
        shape.waves.push_back(wave);
        return true;
    }
    return false;
}

}  // namespace

BallShape ReadShapeText(const std::string& text)
{
    BallShape shape;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Without a ';' find gives npos and substr keeps the whole line.
        std::istringstream line(raw.substr(0, raw.find(';')));
        std::string key;
        if (!(line >> key)) continue;
        std::string rest;
        // A leftover word fails the line as well, so "rings 5 6" is rejected, not read as 5.
        if (!ReadValues(line, shape, key) || (line >> rest)) {
            shape.error = "line " + std::to_string(lineNumber) + ": cannot read \"" + raw + "\"";
            return shape;
        }
    }
    // Checked after the last line, so keywords may come in any order; a missing "rings" shows up
    // here as its default 0.
    if (shape.rings < 1 || shape.segments < 3) {
        shape.error = "needs at least 1 ring of 3 segments";
    } else if (!(shape.minRadius <= shape.radius && shape.radius <= shape.maxRadius)) {
        shape.error = "radius outside its limits";
    }
    return shape;
}
