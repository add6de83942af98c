// The 320 x 200 display: Screen, the 6-bit palette, the mode switches and
// the present that converts each frame once, hands it to the video output,
// the watchers and the recording, and moves the clock.
#include "platform/display.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/frame_pacer.h"
#include "platform/frame_watch.h"
#include "platform/gentle_flashes.h"
#include "platform/halt.h"
#include "platform/output.h"
#include "platform/timer.h"

std::uint8_t Screen[ScreenBytes];

namespace {

// Everything the display remembers besides Screen. The colours and pixels are scratch for the
// current frame and are rewritten by each conversion.
struct DisplayState {
    std::uint8_t palette[256 * 3] = {};
    bool graphics = false;
    bool windowOpen = false;
    // Replaced only through a reference, so it is not null; its function pointers may be, and are
    // tested before use. The selected output must outlive its selection.
    const Output* video = &NullOutput;
    const Output* recording = nullptr;
    struct Watcher {
        PresentObserver observer;
        void* context;
        // Serves only as the key by which a guard finds its own entry again.
        const FrameWatch* watch;
        bool readsShown;
    };
    std::vector<Watcher> watchers;
    std::uint32_t pixels[ScreenBytes] = {};
    std::uint32_t colours[256] = {};
    bool gentle = false;
    FlashLimit flashLimit;
};

DisplayState& Display()
{
    // Built on first use, so a FrameWatch made during static initialisation finds it ready, and it
    // is destroyed after such a guard.
    static DisplayState state;
    return state;
}

void CloseWindow()
{
    DisplayState& d = Display();
    if (!d.windowOpen) return;
    if (d.video->close != nullptr) d.video->close();
    d.windowOpen = false;
}

}  // namespace

void SelectVideoOutput(const Output& output)
{
    // The window belongs to the old output, so it must be closed before the pointer changes. The
    // new output's window opens at the next SetGraphicsMode.
    CloseWindow();
    Display().video = &output;
}

const Output& VideoOutput()
{
    return *Display().video;
}

void SelectRecordingOutput(const Output* output)
{
    // Null ends the recording. Present only calls the output's show; opening and closing it is not
    // done here.
    Display().recording = output;
}

bool WindowIsOpen()
{
    return Display().windowOpen;
}

void PumpWindowEvents()
{
    const DisplayState& d = Display();
    if (d.windowOpen && d.video->pump != nullptr) d.video->pump();
}

std::optional<std::uint64_t> VideoFramesDrawn()
{
    const Output& video = *Display().video;
    if (video.framesDrawn == nullptr) return std::nullopt;
    return video.framesDrawn();
}

void ShutDownVideo()
{
    // The window is closed first, then the outputs in the table are stopped, whether selected or
    // not.
    CloseWindow();
    for (const Output* output : OutputTable()) {
        if (output->stop != nullptr) output->stop();
    }
}

void SetGraphicsMode()
{
    DisplayState& d = Display();
    // Screen is cleared even when graphics mode is already on; the palette is kept. An output
    // without an open function still counts as graphics mode, just with no window.
    std::memset(Screen, 0, sizeof Screen);
    d.graphics = true;
    if (d.windowOpen || d.video->open == nullptr) return;
    FlushConsole();
    if (!d.video->open()) Halt(1);
    d.windowOpen = true;
}

void SetTextMode()
{
    CloseWindow();
    Display().graphics = false;
    ClearText();
}

bool InGraphicsMode()
{
    return Display().graphics;
}

void SetColour(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Stored with all eight bits. GetColour and ExpandComponent mask them off, but the palette in
    // a PresentedFrame carries the bytes as they were set.
    std::uint8_t* entry = &Display().palette[index * 3];
    entry[0] = r;
    entry[1] = g;
    entry[2] = b;
}

void SetColours(std::uint8_t first, int count, const std::uint8_t* rgb)
{
    std::memcpy(&Display().palette[first * 3], rgb, static_cast<std::size_t>(count) * 3);
}

Colour GetColour(std::uint8_t index)
{
    // Like the VGA's colour registers, which hold six bits a component.
    const std::uint8_t* entry = &Display().palette[index * 3];
    return {static_cast<std::uint8_t>(entry[0] & 63), static_cast<std::uint8_t>(entry[1] & 63),
            static_cast<std::uint8_t>(entry[2] & 63)};
}

std::uint8_t ExpandComponent(std::uint8_t component)
{
    const std::uint8_t c = component & 63;
    // Repeating the top two bits at the bottom stretches 0..63 over the full 0..255: 63 becomes
    // 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
    return static_cast<std::uint8_t>((c << 2) | (c >> 4));
}

namespace {

void PaletteColours(std::uint32_t* colours)
{
    const std::uint8_t* palette = Display().palette;
    for (int i = 0; i < 256; ++i) {
        colours[i] = static_cast<std::uint32_t>(ExpandComponent(palette[i * 3])) << 16 |
            static_cast<std::uint32_t>(ExpandComponent(palette[i * 3 + 1])) << 8 | ExpandComponent(palette[i * 3 + 2]);
    }
}

void ConvertThrough(const std::uint32_t* colours, std::uint32_t* pixels)
{
    for (int i = 0; i < ScreenBytes; ++i) pixels[i] = colours[Screen[i]];
}

// The frame as it is shown: through the palette, and in the gentle mode
// with its flashes held to the viewer's pace.
void ConvertForShowing(DisplayState& d)
{
    // Rebuilt from the palette each frame, so softened colours never feed into the next one.
    // LimitFlash has to come between the two conversions for the pixels to show its effect.
    PaletteColours(d.colours);
    if (d.gentle) LimitFlash(d.flashLimit, Screen, d.colours, ClockSeconds());
    ConvertThrough(d.colours, d.pixels);
}

}  // namespace

void ConvertScreen(std::uint32_t* pixels)
{
    // A table of its own, so that a call between frames leaves the shown colours and the flash
    // limiter alone.
    std::uint32_t colours[256];
    PaletteColours(colours);
    ConvertThrough(colours, pixels);
}

void ShowFlashesGently(bool gentle)
{
    Display().gentle = gentle;
    // Starts the limiter afresh, without what it held from earlier frames.
    Display().flashLimit = {};
}

void Present()
{
    DisplayState& d = Display();
    // Converted once, when anything taking the frame reads it as shown.
    const bool converted = d.windowOpen || d.recording != nullptr ||
        std::any_of(d.watchers.begin(), d.watchers.end(), [](const DisplayState::Watcher& w) { return w.readsShown; });
    if (converted) ConvertForShowing(d);
    // The frame points into the display's own buffers and Screen, which later drawing and the next
    // Present overwrite, so a receiver that needs it longer must copy it. Without conversion the
    // last two pointers are null.
    const PresentedFrame frame{Screen, d.palette, converted ? d.pixels : nullptr, converted ? d.colours : nullptr};
    if (d.windowOpen) {
        if (d.video->show != nullptr) d.video->show(frame);
        if (d.video->pump != nullptr) d.video->pump();
    }
    // Observers must not create or destroy a FrameWatch here, as that would change the vector
    // being walked.
    for (const DisplayState::Watcher& w : d.watchers) w.observer(frame, w.context);
    if (d.recording != nullptr && d.recording->show != nullptr) d.recording->show(frame);
    // The clock moves only after all have taken the frame, so the flash limiter and the receivers
    // see the time the frame belongs to.
    AdvanceVirtualClock();
    PaceFrame(d.windowOpen, d.recording != nullptr);
}

// The display keeps the watchers; the guard is only their key.
FrameWatch::FrameWatch(PresentObserver observer, void* context, WatchReads reads)
{
    Display().watchers.push_back({observer, context, this, reads == WatchReads::Shown});
}

FrameWatch::~FrameWatch()
{
    // Matching by guard keeps two watches with the same observer and context apart; the others
    // stay in order.
    std::erase_if(Display().watchers, [this](const DisplayState::Watcher& w) { return w.watch == this; });
}
