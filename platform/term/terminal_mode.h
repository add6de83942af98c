// How --video=term draws, found from the environment the terminal gives
// its programs. Only platform/term/ and its tests use it.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_TERM
#error "platform/term/ is the terminal video's own: other code includes platform/output.h"
#endif

#include <string>
#include <vector>

#include "platform/settings.h"

// Pixels: the picture as pictures (kitty's graphics protocol, sixel) or as
// coloured block characters.
enum class TerminalPixels { Symbols, Sixel, Kitty };
enum class TerminalColours { TrueColour, Indexed256 };
// Each set holds the ones before it: the solid and half blocks, then the
// quadrants, then the sextants of Unicode's legacy computing block.
enum class TerminalSymbols { HalfBlocks, Quadrants, Sextants };

struct TerminalMode {
    TerminalPixels pixels = TerminalPixels::Symbols;
    TerminalColours colours = TerminalColours::Indexed256;
    TerminalSymbols symbols = TerminalSymbols::HalfBlocks;
    bool operator==(const TerminalMode&) const = default;
};

// The best mode the terminal described by environment ("NAME=value"
// entries) draws; a forced pixel mode replaces the one found.
TerminalMode DetectTerminalMode(TerminalGraphics requested, const std::vector<std::string>& environment);
// The same for the environment of this process.
TerminalMode DetectTerminalMode(TerminalGraphics requested);
