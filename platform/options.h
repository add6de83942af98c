// The long options of the Linux build. The original option loop sees them
// as arguments that match none of its forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class VideoBackend { Sdl, None, Terminal };
enum class AudioBackend { Sdl, None };
// How --video=term draws: found from the environment, or forced.
enum class TerminalGraphics { Detect, Symbols, Sixel, Kitty };

struct PlatformOptions {
    VideoBackend video = VideoBackend::Sdl;
    AudioBackend audio = AudioBackend::Sdl;
    TerminalGraphics terminalGraphics = TerminalGraphics::Detect;
    bool virtualClock = false;
    std::uint32_t framesPerSecond = 70;
    bool framesPerSecondGiven = false;  // --clock=virtual:FPS was the last --clock
    std::optional<std::uint32_t> seed;
    std::uint32_t xmsKb = 16384;
    bool stats = false;
    std::string recordFile;  // --record=FILE; empty: no recording
    std::uint32_t recordWidth = 1600;  // --record-size=WxH, both even
    std::uint32_t recordHeight = 1200;
    bool recordSizeGiven = false;
    std::string part;  // --part=NAME or a number; checked against the effects by the driver
    bool loop = false;
    std::uint32_t volume = 100;  // --volume=0..100
    std::optional<std::uint8_t> card;  // --card=1..7 answers the sound card menu
    bool help = false;
    bool version = false;
    std::string error;  // a malformed long option
};

// Reads the arguments that start with "--" (argv[0] is the program). Other
// arguments are left to the original option loop, and so is the one right
// after "-D", "/D", "-d" or "/d": that is a directory, whatever it looks
// like. An unknown or malformed long option sets error; the last of
// repeated options wins.
PlatformOptions ParsePlatformOptions(int argc, char** argv);
// The options StartPlatform was given; the defaults before that.
const PlatformOptions& Options();

// Chooses the backends (window or none, clock, console mirror from whether
// standard output is a terminal, XMS pool size) and takes the keyboard.
// Opens no window.
void StartPlatform(const PlatformOptions& options);

// With --video=sdl, starts SDL's video; when there is no display, plays in
// the terminal after one line saying so when standard output is one, and
// otherwise ends the program with code 1 and one line naming --video=none.
// The driver calls it right after its option loop.
void RequireDisplayOrHalt();
constexpr std::string_view NoDisplayMessage = "No display found: run with --video=none to play without a window.";
constexpr std::string_view PlayInTerminalMessage =
    "No display found: playing in the terminal (--video=none plays with no picture).";

// The lines of --help that describe the long options.
std::string_view PlatformUsageText();
