// The long options of the Linux build and the start of the services they
// choose.
#include "platform/options.h"

#include <unistd.h>
#include <charconv>
#include <string_view>

#include "platform/console.h"
#include "platform/halt.h"
#include "platform/recorder.h"
#include "platform/terminal.h"
#include "platform/timer.h"
#include "platform/video_driver.h"
#include "platform/xms_manager.h"

namespace {

constexpr std::uint32_t MaxFramesPerSecond = 1000;
constexpr std::uint32_t MaxXmsKb = 4u * 1024 * 1024;  // 4 GB, what XMS 3 could address
constexpr std::uint32_t MaxRecordSide = 7680;

// The one set of options in effect. It is built with the defaults at the first call, so Options
// can be asked before StartPlatform. StartPlatform and RequireDisplayOrHalt change it through this
// reference; the rest of the program gets it const from Options.
PlatformOptions& Current()
{
    static PlatformOptions options;
    return options;
}

// A whole decimal number in 0 .. max, nothing else.
bool ParseNumber(std::string_view text, std::uint32_t max, std::uint32_t& value)
{
    // Parsed in 64 bits so that a number just above a 32-bit maximum is still read and then
    // refused by the comparison with max: 4294967296 for the seed fails instead of becoming 0.
    // Still longer numbers fail inside from_chars.
    std::uint64_t parsed = 0;
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The end must be the end of the text, or "70fps" would pass as 70. Signs and spaces fail as
    // well, while leading zeros are accepted. On failure value keeps what it had, which callers
    // that pass a field of the options directly rely on.
    if (error != std::errc() || end != text.data() + text.size() || parsed > max) return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// "WxH", both even and from 2 to MaxRecordSide.
bool ParseSize(std::string_view text, std::uint32_t& width, std::uint32_t& height)
{
    // Splits at the first x, so "640x480x2" leaves "480x2" as the height, which ParseNumber
    // refuses. A missing side is an empty text and is refused too.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    if (!ParseNumber(text.substr(0, x), MaxRecordSide, w) || !ParseNumber(text.substr(x + 1), MaxRecordSide, h)) {
        return false;
    }
    // Zero is even, so it needs its own test. The results are stored only after both sides have
    // passed, so a bad size never leaves a new width beside an old height.
    if (w == 0 || h == 0 || w % 2 != 0 || h % 2 != 0) return false;
    width = w;
    height = h;
    return true;
}

// Matches the bare option only, with the directory as the next argument; "-Dtmp" is not one of
// these.
bool IsDirectoryOption(std::string_view arg)
{
    return arg == "-D" || arg == "/D" || arg == "-d" || arg == "/d";
}

// One long option into options; the reason when it is not one.
std::string ParseLongOption(std::string_view arg, PlatformOptions& options)
{
    // Splits at the first equals sign, so "--record=a=b" names the file "a=b". With no sign find
    // gives npos, and substr then takes the whole argument as the name.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    // "--seed" and "--seed=" both give an empty value, which the options that need one refuse.
    // Only hasValue tells the two apart, and the flags use it to refuse even "--loop=".
    const std::string_view value = hasValue ? arg.substr(equals + 1) : std::string_view{};
    std::string quoted(1, '"');
    quoted.append(arg).push_back('"');

    if (name == "--video") {
        struct VideoChoice {
            std::string_view value;
            VideoBackend video;
            TerminalGraphics graphics;
        };
        // Values are matched whole, so "term:" alone is refused. Each row sets both fields, so a
        // later --video=sdl also clears a drawing mode that an earlier --video=term:sixel forced.
        static constexpr VideoChoice Choices[] = {
            {"sdl", VideoBackend::Sdl, TerminalGraphics::Detect},
            {"none", VideoBackend::None, TerminalGraphics::Detect},
            {"term", VideoBackend::Terminal, TerminalGraphics::Detect},
            {"term:symbols", VideoBackend::Terminal, TerminalGraphics::Symbols},
            {"term:sixel", VideoBackend::Terminal, TerminalGraphics::Sixel},
            {"term:kitty", VideoBackend::Terminal, TerminalGraphics::Kitty},
        };
        const VideoChoice* chosen = nullptr;
        for (const VideoChoice& choice : Choices) {
            if (choice.value == value) chosen = &choice;
        }
        if (chosen == nullptr) return quoted + ": use --video=sdl, --video=none or --video=term[:symbols|sixel|kitty]";
        options.video = chosen->video;
        options.terminalGraphics = chosen->graphics;
    } else if (name == "--audio") {
        if (value == "sdl")
            options.audio = AudioBackend::Sdl;
        else if (value == "none")
            options.audio = AudioBackend::None;
        else
            return quoted + ": use --audio=sdl or --audio=none";
    } else if (name == "--clock") {
        // Cleared for each --clock, so that an earlier rate does not outlive a later choice:
        // "--clock=virtual:25 --clock=virtual" ends at 70 with the flag false, and a recording
        // then runs at 60.
        options.framesPerSecondGiven = false;
        if (value == "real") {
            options.virtualClock = false;
        } else if (value == "virtual") {
            options.virtualClock = true;
            options.framesPerSecond = 70;
        } else if (value.starts_with("virtual:")) {
            std::uint32_t fps = 0;
            // ParseNumber lets 0 through, but a clock that moves 1/FPS seconds per frame cannot
            // use it.
            if (!ParseNumber(value.substr(8), MaxFramesPerSecond, fps) || fps == 0) {
                return quoted + ": frames per second must be a whole number from 1 to 1000";
            }
            options.virtualClock = true;
            options.framesPerSecond = fps;
            options.framesPerSecondGiven = true;
        } else {
            return quoted + ": use --clock=real or --clock=virtual[:FPS]";
        }
    } else if (name == "--seed") {
        std::uint32_t seed = 0;
        if (!ParseNumber(value, UINT32_MAX, seed))
            return quoted + ": the seed must be a whole number from 0 to 4294967295";
        options.seed = seed;
    } else if (name == "--xms") {
        std::uint32_t kb = 0;
        if (!ParseNumber(value, MaxXmsKb, kb))
            return quoted + ": the size must be a whole number of KB from 0 to 4194304";
        options.xmsKb = kb;
    } else if (name == "--record") {
        if (value.empty()) return quoted + ": name the file to record to, as --record=FILE";
        options.recordFile = std::string(value);
    } else if (name == "--record-size") {
        if (!ParseSize(value, options.recordWidth, options.recordHeight)) {
            return quoted + ": the size must be WxH, both even, from 2 to 7680";
        }
        options.recordSizeGiven = true;
    } else if (name == "--part") {
        if (value.empty()) return quoted + ": name the effect to start with, as --part=NAME";
        options.part = std::string(value);
    } else if (name == "--volume") {
        if (!ParseNumber(value, 100, options.volume))
            return quoted + ": the volume must be a whole number from 0 to 100";
    } else if (name == "--card") {
        std::uint32_t card = 0;
        // The limit of 7 also makes the narrowing to eight bits below lossless.
        if (!ParseNumber(value, 7, card) || card == 0) return quoted + ": the card must be a number from 1 to 7";
        options.card = static_cast<std::uint8_t>(card);
    } else if (name == "--stats" || name == "--loop" || name == "--help" || name == "--version") {
        if (hasValue) return quoted + ": " + std::string(name) + " takes no value";
        if (name == "--stats") options.stats = true;
        if (name == "--loop") options.loop = true;
        if (name == "--help") options.help = true;
        if (name == "--version") options.version = true;
    } else {
        return quoted + ": unknown option (--help lists them)";
    }
    return {};
}

}  // namespace

// Goes on after a bad option, so later ones, --help and --version among them, still take effect
// and the caller can weigh them against error. Nothing outside the returned value is changed.
PlatformOptions ParsePlatformOptions(int argc, char** argv)
{
    PlatformOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (IsDirectoryOption(arg)) {
            // Steps over the directory, so in "-D --loop" the second word does not turn looping
            // on. When -D is the last argument, the index passes argc and the loop ends.
            ++i;
            continue;
        }
        if (!arg.starts_with("--")) continue;
        std::string reason = ParseLongOption(arg, options);
        // The first reason is kept; later ones are dropped.
        if (!reason.empty() && options.error.empty()) options.error = std::move(reason);
    }
    return options;
}

const PlatformOptions& Options()
{
    return Current();
}

// Expects options already parsed and does not look at error. RequireDisplayOrHalt comes after it,
// since it reads and may change what is stored here.
void StartPlatform(const PlatformOptions& options)
{
    // From here on, options is what was asked for and Current() what is in effect. They differ
    // when recording, so the clock below must be set from Current(): with --record and no --clock,
    // options still says real clock at 70.
    Current() = options;
    // A recording is made frame by frame: on the virtual clock, at 60
    // frames a second unless --clock=virtual:FPS says otherwise.
    if (!options.recordFile.empty()) {
        Current().virtualClock = true;
        if (!options.framesPerSecondGiven) Current().framesPerSecond = 60;
        // The recorder gets the same rate that UseVirtualClock gets below, so one shown frame
        // lasts equally long in the file and on the program's clock.
        StartRecording({options.recordFile, options.recordWidth, options.recordHeight, Current().framesPerSecond,
                        options.recordSizeGiven});
    }
    // Only picks the driver; SDL's video is started later, by RequireDisplayOrHalt.
    SelectVideoDriver(options.video == VideoBackend::Sdl            ? SdlVideo
                          : options.video == VideoBackend::Terminal ? TerminalVideo
                                                                    : NoVideo);
    if (Current().virtualClock) {
        UseVirtualClock(Current().framesPerSecond);
    } else {
        UseRealClock();
    }
    SetXmsPoolKb(options.xmsKb);
    SetConsoleMirror(isatty(STDOUT_FILENO) ? ConsoleMirror::Terminal : ConsoleMirror::Stream, STDOUT_FILENO);
    InstallTerminalGuards();
    // Raw input from the start keeps keys typed early, unechoed, for the menus.
    EnterRawInput();
}

void RequireDisplayOrHalt()
{
    // The order of the tests matters: StartSdlVideo is called only when the window was chosen, and
    // its success ends the function.
    if (Options().video != VideoBackend::Sdl || StartSdlVideo()) return;
    if (!isatty(STDOUT_FILENO)) {
        WriteLine(NoDisplayMessage);
        Halt(1);
    }
    WriteLine(PlayInTerminalMessage);
    // The stored choice must change along with the driver, or Options would go on reporting the
    // window. The drawing mode is Detect at this point, since both the default and --video=sdl
    // leave it so.
    Current().video = VideoBackend::Terminal;
    SelectVideoDriver(TerminalVideo);
}

// Each option listed here has its branch in ParseLongOption, and a new one needs both. The view is
// of a literal and stays valid for the whole run.
std::string_view PlatformUsageText()
{
    return "  --video=sdl|none        a window (the default), or no picture at all\n"
           "  --video=term[:MODE]     the effects in this terminal: MODE symbols, sixel or\n"
           "                          kitty, or the best the terminal shows; --video=sdl\n"
           "                          falls back to it with no display on a terminal\n"
           "  --audio=sdl|none        the sound device (the default), or silent playback\n"
           "                          that keeps the song's time\n"
           "  --clock=real            the wall clock (the default)\n"
           "  --clock=virtual[:FPS]   a clock that moves 1/FPS s per shown frame\n"
           "                          (FPS 1 to 1000, default 70)\n"
           "  --seed=N                seed of the random generator (default: time of day)\n"
           "  --xms=KB                size of the extended-memory pool, 0 for no manager\n"
           "                          (default 16384)\n"
           "  --stats                 at the end, one line per effect on standard error\n"
           "  --card=N                answer the sound card menu with N (1 to 7), and the\n"
           "                          base, IRQ and DMA menus with auto-detect\n"
           "  --volume=0..100         loudness of the music (default 100)\n"
           "  --part=NAME             start the show at one effect, with its music:\n"
           "                          glowing-title, logo-zoom, credits, sector-tunnel,\n"
           "                          twisting-tube, voxel-landscape, breathing-tube,\n"
           "                          diamond-tunnel, 3d-object, or its number 1 to 9\n"
           "  --loop                  play the show again whenever it ends by itself\n"
           "  --record=FILE           record the show to FILE and end at the end screen:\n"
           "                          .mp4 (H.264 and AAC), .mkv (FFV1 and FLAC,\n"
           "                          lossless), .webm (VP9 and Opus) or .avi (ZMBV and\n"
           "                          PCM, the 320x200 frames exactly as made); 60 frames\n"
           "                          a second unless --clock=virtual:FPS\n"
           "  --record-size=WxH       the recording's size, both even (default 1600x1200);\n"
           "                          320x200 keeps the frame as it is; .avi is 320x200\n"
           "  --help                  this text, then exit\n"
           "  --version               the version, then exit\n";
}
