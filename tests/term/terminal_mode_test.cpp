// The mode --video=term picks from the environment, and the forced modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/terminal_mode.h"

namespace {

using P = TerminalPixels;
using C = TerminalColours;
using S = TerminalSymbols;

struct ModeCase {
    std::vector<std::string> environment;
    TerminalGraphics requested;
    TerminalMode expected;
};

std::string Describe(const ModeCase& c)
{
    std::string text;
    for (const std::string& e : c.environment) text += e + " ";
    return text + "requested " + std::to_string(static_cast<int>(c.requested));
}

TEST(TerminalModeTest, EnvironmentsGiveTheBestModeTheTerminalDraws)
{
    const TerminalGraphics Detect = TerminalGraphics::Detect;
    const ModeCase cases[] = {
        // Nothing known: 256 colours, the blocks every font has.
        {{}, Detect, {P::Symbols, C::Indexed256, S::Quadrants}},
        {{"TERM=xterm"}, Detect, {P::Symbols, C::Indexed256, S::Quadrants}},
        {{"TERM=xterm-256color", "COLORTERM=truecolor"}, Detect, {P::Symbols, C::TrueColour, S::Quadrants}},
        {{"TERM=xterm-256color", "TERM_PROGRAM=Apple_Terminal"}, Detect, {P::Symbols, C::Indexed256, S::Quadrants}},
        // The console's font stops at the half blocks.
        {{"TERM=linux"}, Detect, {P::Symbols, C::Indexed256, S::HalfBlocks}},
        // Pictures where the terminal speaks them; its own block glyphs.
        {{"TERM=xterm-kitty"}, Detect, {P::Kitty, C::TrueColour, S::Sextants}},
        {{"TERM=xterm-256color", "KITTY_WINDOW_ID=3"}, Detect, {P::Kitty, C::TrueColour, S::Sextants}},
        {{"TERM=xterm-ghostty", "TERM_PROGRAM=ghostty"}, Detect, {P::Kitty, C::TrueColour, S::Sextants}},
        {{"TERM=foot", "COLORTERM=truecolor"}, Detect, {P::Sixel, C::TrueColour, S::Sextants}},
        {{"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, Detect, {P::Sixel, C::TrueColour, S::Sextants}},
        {{"TERM=mlterm"}, Detect, {P::Sixel, C::Indexed256, S::Quadrants}},
        // A multiplexer passes no pictures, whatever the outer terminal left
        // in the environment; COLORTERM still holds.
        {{"TERM=screen"}, Detect, {P::Symbols, C::Indexed256, S::Quadrants}},
        {{"TERM=screen", "STY=1.pts-0", "COLORTERM=truecolor"}, Detect, {P::Symbols, C::TrueColour, S::Quadrants}},
        {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0", "KITTY_WINDOW_ID=3", "COLORTERM=truecolor"},
         Detect,
         {P::Symbols, C::TrueColour, S::Quadrants}},
        {{"TERM=xterm-kitty", "TMUX=/tmp/tmux-0/default,1,0"}, Detect, {P::Symbols, C::TrueColour, S::Quadrants}},
        // Forced: the pixels as asked, the colours and symbols as found.
        {{"TERM=screen"}, TerminalGraphics::Kitty, {P::Kitty, C::Indexed256, S::Quadrants}},
        {{"TERM=xterm-256color", "COLORTERM=truecolor"},
         TerminalGraphics::Sixel,
         {P::Sixel, C::TrueColour, S::Quadrants}},
        {{"TERM=xterm-kitty"}, TerminalGraphics::Symbols, {P::Symbols, C::TrueColour, S::Sextants}},
    };
    for (const ModeCase& c : cases) {
        const TerminalMode mode = DetectTerminalMode(c.requested, c.environment);
        EXPECT_EQ(mode.pixels, c.expected.pixels) << Describe(c);
        EXPECT_EQ(mode.colours, c.expected.colours) << Describe(c);
        EXPECT_EQ(mode.symbols, c.expected.symbols) << Describe(c);
    }
}

}  // namespace
