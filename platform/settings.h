// The run's settings, read from the command line once (driver/) and handed
// to each backend as the platform starts it. Every field has the default of
// a run without long options, so that a designated initializer names only
// what differs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/crt_monitor.h"

// --audio=sdl: the sound device; --audio=none: silent playback.
enum class AudioBackend { Device, None };
// How --video=term draws: found from the environment, or forced.
enum class TerminalGraphics { Detect, Symbols, Sixel, Kitty };

struct RunSettings {
    std::string video = "sdl";  // the video output's name in the outputs table
    TerminalGraphics terminalGraphics = TerminalGraphics::Detect;
    AudioBackend audio = AudioBackend::Device;
    bool virtualClock = false;  // a recording always runs on it
    std::uint32_t framesPerSecond = 70;  // of the virtual clock; a recording's is 60 unless given
    bool framesPerSecondGiven = false;  // --clock=virtual:FPS was the last --clock
    std::optional<std::uint32_t> seed{};
    std::uint32_t xmsKb = 16384;
    bool stats = false;
    std::string recordFile{};  // --record=FILE; empty: no recording
    std::uint32_t recordWidth = 1600;  // --record-size=WxH, both even
    std::uint32_t recordHeight = 1200;
    bool recordSizeGiven = false;  // else a format of one size records at that
    std::string part{};  // --part=NAME or a number; checked against the effects by the driver
    bool loop = false;
    bool gentle = false;  // --gentle: the flashes softened
    Look look = Look::Sharp;  // --look: the picture of the window, recordings and the page
    std::uint32_t volume = 100;  // --volume=0..100
    std::int32_t audioDelayMs = 0;  // --audio-delay=-1000..1000: the picture that much later than the sound
    std::optional<std::uint8_t> card{};  // --card=1..7 answers the sound card menu
    bool help = false;
    bool version = false;
    std::string error{};  // a malformed long option
};
