// The recording: the present observer takes each frame through the palette
// and the song's samples for it on the main thread; one thread scales the
// pictures, another encodes and writes them, so the effects go on
// rendering meanwhile. The file is made beside FILE and renamed over it
// only when it is complete.
#include "platform/recorder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/halt.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/recorder/media_writer.h"
#include "platform/recorder/picture_scaler.h"
#include "platform/recorder/progress_line.h"
#include "platform/recorder/recording_format.h"
#include "platform/recorder/slot_queue.h"
#include "platform/run_files.h"
#include "platform/terminal.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Frames in flight between the threads: enough to ride out an encoder's
// uneven pace, few enough to hold the renderer close behind; fewer for
// the largest pictures, so that they do not take gigabytes.
constexpr int MostSlots = 8;
constexpr int FewestSlots = 3;
constexpr std::size_t SlotPictureBytes = 256u << 20;
constexpr int EndOfFrames = -1;
constexpr double ProgressInterval = 0.25;
constexpr std::size_t PaletteBytes = 768;

struct Slot {
    // The frame as presented: its indices and 6-bit palette.
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(ScreenBytes);
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(PaletteBytes);
    std::vector<std::int16_t> samples;
    AVFrame* picture = nullptr;
};

struct Recorder {
    RecordingSettings settings;
    const RecordingFormat* format = nullptr;
    bool started = false;  // frames are wanted
    bool opened = false;  // the encoders and the threads are there
    bool taking = false;
    bool finished = false;
    bool reported = false;  // a failure's line is out
    std::string tempPath;  // the file being written; empty when there is none
    // Removed on every end of the program until it has its name.
    std::optional<FileInProgress> inProgress;
    std::unique_ptr<MediaWriter> writer;
    std::unique_ptr<PictureScaler> scaler;
    std::vector<Slot> slots;
    SlotQueue freeSlots, toScale, toEncode;
    std::thread scaleThread, encodeThread;
    std::atomic<bool> failed{false};
    std::atomic<bool> abandon{false};
    std::mutex errorMutex;
    std::string error;
    std::atomic<std::int64_t> framesWritten{0};
    std::int64_t framesTaken = 0;
    std::int64_t samplesTaken = 0;
    SteadyClock::time_point firstFrame;
    SteadyClock::time_point lastProgress;
    bool progressShown = false;
    bool terminal = false;  // standard error shows the progress
    double songSeconds = 0;
    std::string summary;
};

Recorder& State()
{
    static Recorder recorder;
    return recorder;
}

void SetFailure(Recorder& r, const std::string& reason)
{
    std::lock_guard lock(r.errorMutex);
    if (r.error.empty()) r.error = reason;
    r.failed = true;
}

double SecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

void ClearProgress(Recorder& r)
{
    if (!r.progressShown) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    r.progressShown = false;
}

// Stops the threads; with abandon set they throw the rest away.
void StopThreads(Recorder& r)
{
    r.toScale.Push(EndOfFrames);
    if (r.scaleThread.joinable()) r.scaleThread.join();
    if (r.encodeThread.joinable()) r.encodeThread.join();
}

void Release(Recorder& r)
{
    for (Slot& slot : r.slots) av_frame_free(&slot.picture);
    r.slots.clear();
    r.writer.reset();
    r.scaler.reset();
    r.toScale.Clear();
    r.toEncode.Clear();
    r.freeSlots.Clear();
    r.opened = false;
}

void Abandon(Recorder& r)
{
    r.taking = false;
    if (r.opened) {
        r.abandon = true;
        StopThreads(r);
        Release(r);
    }
    if (!r.tempPath.empty()) unlink(r.tempPath.c_str());
    r.tempPath.clear();
    CatchInterrupts(false);
}

[[noreturn]] void Fail(Recorder& r, const std::string& reason)
{
    ClearProgress(r);
    std::fprintf(stderr, "demo: recording to \"%s\" failed: %s\n", r.settings.file.c_str(), reason.c_str());
    r.reported = true;
    Halt(1);
}

[[noreturn]] void FailWithError(Recorder& r)
{
    std::string reason;
    {
        std::lock_guard lock(r.errorMutex);
        reason = r.error;
    }
    Fail(r, reason);
}

void ScaleFrames(Recorder& r)
{
    for (;;) {
        const int index = r.toScale.Pop();
        if (index == EndOfFrames) break;
        Slot& slot = r.slots[static_cast<std::size_t>(index)];
        if (!r.failed && !r.abandon) {
            // An encoder may still hold the last picture in this slot.
            if (av_frame_make_writable(slot.picture) < 0) {
                SetFailure(r, "out of memory");
            } else {
                r.scaler->Scale(slot.screen.data(), slot.palette.data(), slot.picture);
            }
        }
        r.toEncode.Push(index);
    }
    r.toEncode.Push(EndOfFrames);
}

void EncodeFrames(Recorder& r)
{
    std::string error;
    for (;;) {
        const int index = r.toEncode.Pop();
        if (index == EndOfFrames) break;
        Slot& slot = r.slots[static_cast<std::size_t>(index)];
        if (!r.failed && !r.abandon) {
            const int frames = static_cast<int>(slot.samples.size() / 2);
            if (r.writer->WriteFrame(slot.picture, slot.samples.data(), frames, error)) {
                ++r.framesWritten;
            } else {
                SetFailure(r, error);
            }
        }
        r.freeSlots.Push(index);
    }
    if (!r.failed && !r.abandon && !r.writer->Finish(error)) SetFailure(r, error);
}

// The threads leave the signals to the main thread, whose handlers know
// the terminal; the encoder's own threads inherit that.
template <class Body>
std::thread ThreadWithoutSignals(Body body)
{
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    std::thread thread(body);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

bool Open(Recorder& r, std::string& error)
{
    std::string pattern = r.settings.file + ".recording-XXXXXX";
    r.inProgress.emplace();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = pattern + ": " + std::strerror(errno);
        r.inProgress.reset();
        return false;
    }
    r.inProgress->Made(pattern);
    // mkstemp makes the file private; the finished video is an ordinary one.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    r.tempPath = pattern;
    r.opened = true;
    r.writer = std::make_unique<MediaWriter>();
    r.scaler = std::make_unique<PictureScaler>();
    const int width = static_cast<int>(r.settings.width);
    const int height = static_cast<int>(r.settings.height);
    if (!r.writer->Open(*r.format, r.tempPath, width, height, static_cast<int>(r.settings.framesPerSecond),
                        RecordingSampleRate, error)) {
        return false;
    }
    if (!r.scaler->Open(width, height, r.writer->PictureFormat())) {
        error = "libswscale cannot scale to " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    const std::size_t pictureBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const int slotCount =
        static_cast<int>(std::clamp<std::size_t>(SlotPictureBytes / pictureBytes, FewestSlots, MostSlots));
    r.slots.resize(static_cast<std::size_t>(slotCount));
    for (int i = 0; i < slotCount; ++i) {
        Slot& slot = r.slots[static_cast<std::size_t>(i)];
        slot.picture = av_frame_alloc();
        if (slot.picture == nullptr) {
            error = "out of memory";
            return false;
        }
        slot.picture->format = r.writer->PictureFormat();
        slot.picture->width = width;
        slot.picture->height = height;
        if (av_frame_get_buffer(slot.picture, 0) < 0) {
            error = "out of memory";
            return false;
        }
        r.freeSlots.Push(i);
    }
    r.failed = false;
    r.abandon = false;
    r.framesWritten = 0;
    r.scaleThread = ThreadWithoutSignals([&r] { ScaleFrames(r); });
    r.encodeThread = ThreadWithoutSignals([&r] { EncodeFrames(r); });
    CatchInterrupts(true);
    r.firstFrame = SteadyClock::now();
    r.lastProgress = r.firstFrame;
    r.terminal = isatty(STDERR_FILENO) != 0;
    return true;
}

void ShowProgress(Recorder& r)
{
    if (r.songSeconds == 0) r.songSeconds = KitSongMilliseconds() / 1000.0;
    const SteadyClock::time_point now = SteadyClock::now();
    if (std::chrono::duration<double>(now - r.lastProgress).count() < ProgressInterval) return;
    r.lastProgress = now;
    RecordingProgress progress;
    progress.recordedSeconds = static_cast<double>(r.framesTaken) / r.settings.framesPerSecond;
    progress.songSeconds = r.songSeconds;
    progress.framesWritten = r.framesWritten;
    progress.wallSeconds = SecondsSince(r.firstFrame);
    std::fprintf(stderr, "\r%s\x1b[K", ProgressLine(progress).c_str());
    std::fflush(stderr);
    r.progressShown = true;
}

void TakeFrame(const std::uint8_t* screen, const std::uint8_t* palette, void* context)
{
    Recorder& r = *static_cast<Recorder*>(context);
    if (!r.taking) return;
    std::string error;
    if (!r.opened && !Open(r, error)) Fail(r, error);
    if (r.failed) FailWithError(r);

    Slot& slot = r.slots[static_cast<std::size_t>(r.freeSlots.Pop())];
    std::copy_n(screen, ScreenBytes, slot.screen.begin());
    std::copy_n(palette, PaletteBytes, slot.palette.begin());
    // The samples that end with this frame, counted from the first: the
    // fraction of a sample carries on, so sound and picture never part.
    const std::int64_t due = (r.framesTaken + 1) * RecordingSampleRate / r.settings.framesPerSecond;
    const int frames = static_cast<int>(due - r.samplesTaken);
    slot.samples.resize(static_cast<std::size_t>(frames) * 2);
    KitMix(slot.samples.data(), frames);
    r.samplesTaken = due;
    ++r.framesTaken;
    r.toScale.Push(static_cast<int>(&slot - r.slots.data()));

    if (r.terminal) ShowProgress(r);
    // Ctrl-C is a key to the show, which then ends as the user asked.
    if (TakeInterrupt()) PushKey(KeyEscape);
    // The show ends on the frame that saw the key; so does the recording.
    if (KeyHit()) r.taking = false;
}

void AtExit()
{
    Recorder& r = State();
    if (r.finished) {
        FlushConsole();
        std::fprintf(stderr, "%s\n", r.summary.c_str());
        return;
    }
    if (r.tempPath.empty()) return;
    ClearProgress(r);
    Abandon(r);
    if (!r.reported) {
        std::fprintf(stderr, "demo: nothing recorded to \"%s\": the program ended before the show did\n",
                     r.settings.file.c_str());
    }
}

}  // namespace

void StartRecording(const RecordingSettings& settings)
{
    // The libraries' own chatter would run through the text screens; what
    // fails is told in the recorder's one line.
    av_log_set_level(AV_LOG_QUIET);
    Recorder& r = State();
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        AddPresentObserver(TakeFrame, &r);
        AddExitHandler(AtExit);
    }
    r.settings = settings;
    r.format = FindRecordingFormat(settings.file);
    if (r.format != nullptr && r.format->onlyWidth != 0 && !settings.sizeGiven) {
        r.settings.width = static_cast<std::uint32_t>(r.format->onlyWidth);
        r.settings.height = static_cast<std::uint32_t>(r.format->onlyHeight);
    }
    r.started = true;
    r.taking = r.format != nullptr;
    r.finished = false;
    r.reported = false;
    r.framesTaken = 0;
    r.samplesTaken = 0;
    r.songSeconds = 0;
    r.error.clear();
    KitMixForRecording(RecordingSampleRate);
}

void FinishRecording()
{
    Recorder& r = State();
    if (!r.started) return;
    r.started = false;
    r.taking = false;
    KitMixForRecording(0);
    if (!r.opened) {
        std::fprintf(stderr, "demo: nothing recorded to \"%s\": no frame was shown\n", r.settings.file.c_str());
        r.reported = true;
        return;
    }
    StopThreads(r);
    ClearProgress(r);
    if (r.failed) FailWithError(r);
    Release(r);
    // On the disk before the name points at it.
    const int fd = open(r.tempPath.c_str(), O_WRONLY);
    if (fd < 0 || fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) close(fd);
        Fail(r, std::strerror(error));
    }
    close(fd);
    if (rename(r.tempPath.c_str(), r.settings.file.c_str()) != 0) Fail(r, std::strerror(errno));
    r.inProgress->FileWritten();
    r.inProgress.reset();
    r.tempPath.clear();
    struct stat status {};
    stat(r.settings.file.c_str(), &status);
    const double wall = SecondsSince(r.firstFrame);
    const double seconds = static_cast<double>(r.framesTaken) / r.settings.framesPerSecond;
    r.summary = SummaryLine(r.framesTaken, seconds, r.settings.file, static_cast<std::uint64_t>(status.st_size),
                            wall > 0 ? seconds / wall : 0);
    r.finished = true;
    CatchInterrupts(false);
}
