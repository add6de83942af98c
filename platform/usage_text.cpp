// The text of --help of the Linux program.
#include "platform/usage_text.h"

#include "platform/options.h"

namespace {

constexpr const char* ProgramUsage =
    "Usage: demo [-D DIR] [-s] [options]\n"
    "Plays the demo: text screens in this terminal, the effects in a window.\n"
    "\n"
    "  -D DIR      put the temporary files in DIR (also /D, -d, /d)\n"
    "  -s          ask for the sound card's base address, IRQ and DMA\n"
    "              (also -S, /s, /S, -H, -h, ?, /?, -?)\n"
    "\n";

// The leading newline leaves a blank line above the keys, provided the text before it ends its own
// line.
constexpr const char* KeysUsage =
    "\n"
    "Keys in the window:\n"
    "  any key              skip to the end screen\n"
    "  Alt+Enter, F11       full screen on and off\n"
    "  F9                   pause and go on\n"
    "  F12                  save the frame as demo-NNNN.png and demo-NNNN-WxH.png\n"
    "                       (as the window shows it) in the current directory\n"
    "  closing the window   the same as a key\n";

}  // namespace

std::string UsageText()
{
    // The middle part becomes a std::string first because two plain character pointers cannot be
    // added; the sum copies all three parts.
    return ProgramUsage + std::string(PlatformUsageText()) + KeysUsage;
}

// Views a literal, so it stays valid for the whole run; it carries no newline.
std::string_view TryHelpLine()
{
    return "Try 'demo --help'.";
}
