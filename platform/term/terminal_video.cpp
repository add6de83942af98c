// The display in the terminal. Present hands each frame over and goes on at
// once; a thread of its own converts the newest frame and writes it to
// standard output, so a slow terminal shows fewer frames, never late ones,
// and the music and the clock never wait for it. The picture lives on the
// alternate screen, which text mode gives back as it was.
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/halt.h"
#include "platform/keyboard.h"
#include "platform/output.h"
#include "platform/pause.h"
#include "platform/screenshot.h"
#include "platform/settings.h"
#include "platform/term/picture_area.h"
#include "platform/term/terminal_mode.h"
#include "platform/term/terminal_picture.h"
#include "platform/terminal.h"

namespace {

constexpr char AlternateScreenEntry[] = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
constexpr char ClearScreen[] = "\x1b[0m\x1b[2J";
constexpr char StringTerminator[] = "\x1b\\";
// Small writes, so that an end or a signal waits for one of them at most.
constexpr std::size_t WriteChunk = 4096;
constexpr int StopWaitMs = 100;
// F9's pause: how often it looks at the keys, a resize and a continue.
constexpr int PausedWaitMs = 20;
// Drawn in the bottom-left cell while paused: the row an image leaves free.
constexpr char PausedMark[] = "paused";
constexpr int PausedMarkLength = sizeof PausedMark - 1;
// F12's second picture: the frame in its 4:3 shape, twice the 320 x 240 of
// a VGA monitor, since a terminal's own picture cannot be read back.
constexpr int ShotWidth = 640;
constexpr int ShotHeight = 480;

struct TerminalVideoState {
    TerminalGraphics graphics = TerminalGraphics::Detect;  // as --video=term[:MODE] asked
    TerminalMode mode;
    std::thread drawer;
    std::mutex lock;
    std::condition_variable frameReady;
    // Guarded by lock: the newest frame and whether the drawer has it yet.
    std::unique_ptr<std::uint32_t[]> newest = std::make_unique<std::uint32_t[]>(ScreenBytes);
    bool fresh = false;
    bool again = false;  // the last frame drawn once more (the pause's mark)
    bool closing = false;
    // The last frame presented, the display's own (stays valid), for F12.
    const std::uint32_t* lastPixels = nullptr;
    bool pauseWanted = false;  // F9 was pressed; the pump pauses
    bool inPause = false;
    struct sigaction previousResize {};
    bool exitHandlerAdded = false;
};

// Never destroyed: an exit that bypasses the close must not meet a
// running thread's destructor.
TerminalVideoState& Video()
{
    static TerminalVideoState& state = *new TerminalVideoState;
    return state;
}

// Lock-free, for the signal handlers.
std::atomic<bool> OutputStopped{false};
std::atomic<bool> Writing{false};
std::atomic<bool> Resized{false};
std::atomic<bool> Redraw{false};  // the screen was given back and taken again
// An image frame's string (sixel's DCS, kitty's APC) was begun and not
// ended: its frame was cut short, or is still being written.
std::atomic<bool> FrameOpen{false};
std::atomic<bool> Paused{false};
std::atomic<std::uint64_t> FramesDrawn{0};

void OnResize(int)
{
    Resized = true;
}

// Async-signal-safe: the restore on a signal calls it. True when a frame's
// image string is left open, for the restore to close.
bool StopOutput()
{
    OutputStopped = true;
    const timespec pause{0, 1000000};
    for (int waited = 0; Writing && waited < StopWaitMs; ++waited) nanosleep(&pause, nullptr);
    return FrameOpen.exchange(false);
}

// Async-signal-safe: the continue after a stop calls it. The drawer
// clears the alternate screen, whose size may have changed meanwhile, and
// draws the next frame whole.
void ResumeOutput()
{
    Redraw = true;
    OutputStopped = false;
}

// False when the output was stopped or standard output failed.
bool WriteOut(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        Writing = true;
        if (OutputStopped) {
            Writing = false;
            return false;
        }
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, std::min(WriteChunk, bytes.size() - done));
        Writing = false;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The pause's mark at the bottom-left cell, or blanks over it.
void DrawPausedMark(std::string& out, const TerminalSize& size, bool shown)
{
    out += "\x1b[0m\x1b[";
    out += std::to_string(std::max(1, size.rows));
    out += ";1H";
    if (shown) {
        out += "\x1b[7m";
        out += PausedMark;
        out += "\x1b[0m";
    } else {
        out.append(PausedMarkLength, ' ');
    }
}

void DrawFrames()
{
    TerminalVideoState& v = Video();
    TerminalSize size = ReadTerminalSize(STDOUT_FILENO);
    auto picture = std::make_unique<TerminalPicture>(v.mode, size);
    auto frame = std::make_unique<std::uint32_t[]>(ScreenBytes);
    std::string out;
    bool markShown = false;
    for (;;) {
        bool fresh = false;  // a new frame, not the last drawn once more
        {
            std::unique_lock<std::mutex> hold(v.lock);
            v.frameReady.wait(hold, [&] { return v.fresh || v.again || v.closing; });
            if (v.closing) return;
            fresh = v.fresh;
            if (fresh) frame.swap(v.newest);
            v.fresh = false;
            v.again = false;
        }
        const bool redraw = Redraw.exchange(false);
        if (Resized.exchange(false) || redraw) {
            const TerminalSize now = ReadTerminalSize(STDOUT_FILENO);
            if (!(now == size) || redraw) {
                size = now;
                picture = std::make_unique<TerminalPicture>(v.mode, size);
                // A frame cut by the stop that gave the screen back may
                // still hold its string open.
                if (FrameOpen.exchange(false)) out += StringTerminator;
                out += ClearScreen;
                markShown = false;
            }
        }
        const bool paused = Paused;
        if (markShown && !paused) DrawPausedMark(out, size, false);
        picture->Draw(frame.get(), out);
        if (paused) DrawPausedMark(out, size, true);
        markShown = paused;
        const bool image = v.mode.pixels != TerminalPixels::Symbols;
        FrameOpen = image;
        if (WriteOut(out)) {
            FrameOpen = false;
            if (fresh) ++FramesDrawn;
        } else if (image) {
            // Again, in case a stop that waited no longer took it meanwhile.
            FrameOpen = true;
        }
        out.clear();
    }
}

// The drawer takes no asynchronous signal: they reach the main thread,
// whose restore can then wait for the drawer's write to end.
void StartDrawer(TerminalVideoState& v)
{
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&all, synchronous);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    v.drawer = std::thread(DrawFrames);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The last frame drawn again, for the pause's mark and after a resize or
// a continue while paused.
void DrawAgain(TerminalVideoState& v)
{
    {
        std::lock_guard<std::mutex> hold(v.lock);
        v.again = true;
    }
    v.frameReady.notify_one();
}

// F12: the last frame presented, and the same in its 4:3 shape.
void SaveShownFrame(const TerminalVideoState& v)
{
    if (v.lastPixels == nullptr) return;
    std::vector<std::uint32_t> shaped(static_cast<std::size_t>(ShotWidth) * ShotHeight);
    for (int y = 0; y < ShotHeight; ++y) {
        const std::uint32_t* row = v.lastPixels + y * ScreenHeight / ShotHeight * ScreenWidth;
        for (int x = 0; x < ShotWidth; ++x)
            shaped[static_cast<std::size_t>(y) * ShotWidth + x] = row[x * ScreenWidth / ShotWidth];
    }
    SaveScreenshot(v.lastPixels, shaped.data(), ShotWidth, ShotHeight);
}

// The keys the window takes for itself, as the terminal sends them: F9
// pauses and goes on, F12 saves the frame. The others are keys as before.
bool TakeSequenceKey(SequenceKey key)
{
    TerminalVideoState& v = Video();
    switch (key) {
    case SequenceKey::F9:
        v.pauseWanted = !v.pauseWanted;
        return true;
    case SequenceKey::F12:
        SaveShownFrame(v);
        return true;
    default:
        return false;
    }
}

// F9: the show stands still with its last frame and the mark, the keys
// still read (F12 saves, "." steps a frame), until F9 again, a move or a
// key, which then ends the show as always.
void PumpTerminalVideo()
{
    TerminalVideoState& v = Video();
    if (!v.pauseWanted || v.inPause) return;
    v.inPause = true;
    PauseShow(true);
    Paused = true;
    DrawAgain(v);
    while (v.pauseWanted && !KeyHit()) {
        // "." lets one frame through and the pause goes on after it; a move
        // to another effect ends the pause.
        const PausedTurn turn = NextPausedTurn();
        if (turn == PausedTurn::Step) {
            v.inPause = false;
            return;
        }
        if (turn == PausedTurn::Leave) break;
        poll(nullptr, 0, PausedWaitMs);
        if (Resized || Redraw) DrawAgain(v);
    }
    v.pauseWanted = false;
    Paused = false;
    DrawAgain(v);
    PauseShow(false);
    v.inPause = false;
}

void StartTerminalVideo(const RunSettings& settings)
{
    Video().graphics = settings.terminalGraphics;
}

bool OpenTerminalVideo()
{
    TerminalVideoState& v = Video();
    v.mode = DetectTerminalMode(v.graphics);
    v.fresh = false;
    v.closing = false;
    OutputStopped = false;
    Resized = false;
    Redraw = false;
    FrameOpen = false;
    // The text console waits until the terminal is given back to it.
    HoldConsoleOutput(true);
    if (!v.exitHandlerAdded) {
        // Added last, so run first: the terminal is given back before the
        // other handlers write to it.
        AddExitHandler(ShutDownVideo);
        v.exitHandlerAdded = true;
    }
    v.pauseWanted = false;
    v.lastPixels = nullptr;
    Paused = false;
    SetKeySequenceHandler(TakeSequenceKey);
    NoteAlternateScreen(StopOutput, ResumeOutput);
    WriteOut(AlternateScreenEntry);

    struct sigaction resize {};
    resize.sa_handler = OnResize;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &v.previousResize);
    StartDrawer(v);
    return true;
}

void CloseTerminalVideo()
{
    TerminalVideoState& v = Video();
    {
        std::lock_guard<std::mutex> hold(v.lock);
        v.closing = true;
    }
    // A frame half written is cut short: leaving the alternate screen
    // takes it away.
    OutputStopped = true;
    v.frameReady.notify_one();
    if (v.drawer.joinable()) v.drawer.join();
    sigaction(SIGWINCH, &v.previousResize, nullptr);
    SetKeySequenceHandler(nullptr);
    v.lastPixels = nullptr;
    LeaveAlternateScreen();
    HoldConsoleOutput(false);
}

void ShowTerminalFrame(const PresentedFrame& frame)
{
    TerminalVideoState& v = Video();
    {
        std::lock_guard<std::mutex> hold(v.lock);
        std::memcpy(v.newest.get(), frame.pixels, ScreenBytes * sizeof *frame.pixels);
        v.fresh = true;
    }
    v.lastPixels = frame.pixels;
    v.frameReady.notify_one();
}

// The frames written out whole; those presented while the terminal was
// still taking an earlier one were skipped.
std::uint64_t TerminalFramesDrawn()
{
    return FramesDrawn;
}

}  // namespace

// Keys come from standard input through the key queue; the pump holds
// F9's pause.
extern const Output TerminalOutput{
    .name = "term",
    .start = StartTerminalVideo,
    .open = OpenTerminalVideo,
    .show = ShowTerminalFrame,
    .pump = PumpTerminalVideo,
    .close = CloseTerminalVideo,
    .framesDrawn = TerminalFramesDrawn,
};
