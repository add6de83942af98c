// The long options of the Linux build. The original option loop sees them
// as arguments that match none of its forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class VideoBackend { Sdl, None };
enum class AudioBackend { Sdl, None };

struct PlatformOptions {
    VideoBackend video = VideoBackend::Sdl;
    AudioBackend audio = AudioBackend::Sdl;
    bool virtualClock = false;
    std::uint32_t framesPerSecond = 70;
    std::optional<std::uint32_t> seed;
    std::uint32_t xmsKb = 16384;
    bool stats = false;
    bool help = false;
    bool version = false;
    std::string error;  // a malformed long option
};

PlatformOptions ParsePlatformOptions(int argc, char** argv);
const PlatformOptions& Options();

// Starts the services the options chose; AnnounceMissingDisplay when the
// window cannot be opened ends with code 1.
void StartPlatform(const PlatformOptions& options);
