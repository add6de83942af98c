// The terminal's abilities: libchafa's terminal database reads TERM,
// COLORTERM, TERM_PROGRAM and the variables of the terminals it knows; on
// top of it comes what it does not know: KITTY_WINDOW_ID and ghostty speak
// kitty's graphics, COLORTERM holds inside a multiplexer too, which passes
// no pictures through, and only the terminals that draw block characters
// themselves show sextants.
#include "platform/term/terminal_mode.h"

#include <chafa.h>

#include <unistd.h>
#include <string_view>

namespace {

struct Environment {
    const std::vector<std::string>& entries;

    // The value of name; empty when unset.
    std::string_view operator[](std::string_view name) const
    {
        for (const std::string& entry : entries) {
            const std::string_view e = entry;
            if (e.size() > name.size() && e.starts_with(name) && e[name.size()] == '=') {
                return e.substr(name.size() + 1);
            }
        }
        return {};
    }
};

struct ChafaAbilities {
    bool kitty = false;
    bool sixel = false;
    bool trueColour = false;
};

ChafaAbilities AskChafa(const std::vector<std::string>& environment)
{
    std::vector<gchar*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<gchar*>(entry.c_str()));
    envp.push_back(nullptr);
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp.data());
    ChafaAbilities abilities{
        chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1) != 0,
        chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS) != 0,
        chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT) != 0,
    };
    chafa_term_info_unref(info);
    return abilities;
}

}  // namespace

TerminalMode DetectTerminalMode(TerminalGraphics requested, const std::vector<std::string>& environment)
{
    const Environment env{environment};
    const ChafaAbilities chafa = AskChafa(environment);
    const std::string_view term = env["TERM"];
    const std::string_view program = env["TERM_PROGRAM"];

    // Inside tmux or screen the outer terminal is unknown, and the
    // multiplexer keeps pictures from reaching it.
    const bool multiplexed =
        !env["TMUX"].empty() || !env["STY"].empty() || term.starts_with("screen") || term.starts_with("tmux");
    const bool ghostty = program == "ghostty" || term == "xterm-ghostty";
    const bool kitty = term.find("kitty") != std::string_view::npos || !env["KITTY_WINDOW_ID"].empty();
    const bool drawsBlocks = !multiplexed && (kitty || ghostty || term.starts_with("foot") || program == "WezTerm");

    TerminalMode mode;
    if (!multiplexed && (chafa.kitty || kitty || ghostty)) {
        mode.pixels = TerminalPixels::Kitty;
    } else if (!multiplexed && chafa.sixel) {
        mode.pixels = TerminalPixels::Sixel;
    }
    if (requested == TerminalGraphics::Symbols) mode.pixels = TerminalPixels::Symbols;
    if (requested == TerminalGraphics::Sixel) mode.pixels = TerminalPixels::Sixel;
    if (requested == TerminalGraphics::Kitty) mode.pixels = TerminalPixels::Kitty;

    // COLORTERM is the terminals' own word for it, inside tmux and screen too.
    const bool trueColour =
        chafa.trueColour || kitty || ghostty || env["COLORTERM"] == "truecolor" || env["COLORTERM"] == "24bit";
    mode.colours = trueColour ? TerminalColours::TrueColour : TerminalColours::Indexed256;
    // The console's and the old terminals' fonts stop at the half blocks.
    const bool plainFont = term == "linux" || term.starts_with("vt") || term == "dumb";
    mode.symbols = drawsBlocks ? TerminalSymbols::Sextants
        : plainFont            ? TerminalSymbols::HalfBlocks
                               : TerminalSymbols::Quadrants;
    return mode;
}

TerminalMode DetectTerminalMode(TerminalGraphics requested)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    return DetectTerminalMode(requested, environment);
}
