// Watching the presented frames: every present hands one frame, already
// converted through the palette, to each watcher in the order they began.
#pragma once

#include <cstdint>

// One presented frame: the 320 x 200 indices, the 768 palette components as
// they were set (of which only the low 6 bits show), the 256 colours they
// are shown in as 0x00RRGGBB (--gentle may have softened them), and the
// frame as pixels of those colours, converted once for every output and
// watcher; colours and pixels are null where no output or watcher takes
// them.
struct PresentedFrame {
    const std::uint8_t* screen;
    const std::uint8_t* palette;
    const std::uint32_t* pixels;
    const std::uint32_t* colours;
};

using PresentObserver = void (*)(const PresentedFrame& frame, void* context);

// What a watcher reads of the frame: all of it, or only the indices and
// the palette as set, for which the present converts nothing.
enum class WatchedParts { All, Indices };

// Calls observer with context on every present from its making to its end
// (frame checksums, tests, benchmarks). Watchers are called after the video
// output has shown the frame and before the recording takes it, so that a
// key one of them gives ends the recording on that frame.
class FrameWatch {
public:
    FrameWatch(PresentObserver observer, void* context, WatchedParts parts = WatchedParts::All);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;
};
