// The recording: each presented frame, converted once by the display, and
// the song's samples for it are taken on the main thread and handed to the
// pipeline's threads; the file appears under its name only when it is
// complete. A failure is told in one line and asks the run to end, which
// the frame loop then does.
#include "platform/recorder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/complete_file.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/halt.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/recorder/frame_pipeline.h"
#include "platform/recorder/progress_line.h"
#include "platform/recorder/recording_format.h"
#include "platform/run_end.h"
#include "platform/terminal.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Recorder {
    // A recording still under way when the program ends without Halt (an
    // exit() from a library's handler, as Xlib's for a lost display) ends
    // here: its line, no file, the threads joined.
    ~Recorder();

    RecordingSettings settings;
    const RecordingFormat* format = nullptr;
    bool started = false;  // asked for and not yet finished
    bool taking = false;  // frames are wanted
    bool opened = false;  // the first frame came: the file and the threads were made
    bool finished = false;  // the file has its name; the summary waits for the end
    bool reported = false;  // a line about this recording is out
    CompleteFile file;
    FramePipeline pipeline;
    ProgressDisplay progress;
    std::int64_t framesTaken = 0;
    std::int64_t samplesTaken = 0;
    SteadyClock::time_point firstFrame;
    // The frames that the song leaves to record from the first frame on,
    // to its wrap; 0 without a song.
    std::int64_t framesDue = 0;
    std::string summary;
};

Recorder& State()
{
    static Recorder recorder;
    return recorder;
}

double SecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

void Stop(Recorder& r)
{
    r.taking = false;
    r.progress.Clear();
    r.pipeline.Abandon();
    r.file.Discard();
    CatchInterrupts(false);
}

// One line, no file, and the run ends with exit code 1.
void Fail(Recorder& r, const std::string& reason)
{
    Stop(r);
    std::fprintf(stderr, "demo: recording to \"%s\" failed: %s\n", r.settings.file.c_str(), reason.c_str());
    r.reported = true;
    RequestRunEnd(1);
}

// The program ends with the recording asked for and not finished: one
// line, no file, and never the exit code of a success.
void EndUnfinished(Recorder& r)
{
    if (!r.started || r.reported) return;
    Stop(r);
    std::fprintf(stderr, "demo: nothing recorded to \"%s\": the program ended before the show %s\n",
                 r.settings.file.c_str(), r.opened ? "did" : "began");
    r.reported = true;
    RequestRunEnd(1);
}

Recorder::~Recorder()
{
    EndUnfinished(*this);
}

// The show ends with the frame whose samples reach the song's wrap: the
// song's time from where the recording begins (the start, or --part's
// first order) to the wrap, in whole frames.
std::int64_t FramesToWrap(const Recorder& r)
{
    const double songMs = KitSongMilliseconds();
    if (songMs <= 0) return 0;
    const double leftMs = std::max(songMs - KitSongPlaceMilliseconds(), 0.0);
    const auto samples = static_cast<std::int64_t>(std::llround(leftMs * RecordingSampleRate / 1000));
    const std::int64_t fps = r.settings.framesPerSecond;
    return std::max<std::int64_t>((samples * fps + RecordingSampleRate - 1) / RecordingSampleRate, 1);
}

bool Open(Recorder& r, std::string& error)
{
    r.opened = true;
    const int fd = r.file.Create(r.settings.file, "recording");
    if (fd < 0) {
        error = r.file.TemporaryPath() + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    if (!r.pipeline.Open(*r.format, r.file.TemporaryPath(), static_cast<int>(r.settings.width),
                         static_cast<int>(r.settings.height), static_cast<int>(r.settings.framesPerSecond),
                         RecordingSampleRate, r.settings.look, error)) {
        return false;
    }
    CatchInterrupts(true);
    r.framesDue = FramesToWrap(r);
    r.firstFrame = SteadyClock::now();
    r.progress.Start();
    return true;
}

void ShowProgress(Recorder& r)
{
    RecordingProgress progress;
    progress.framesTaken = r.framesTaken;
    progress.framesDue = r.framesDue;
    progress.framesPerSecond = r.settings.framesPerSecond;
    progress.framesWritten = r.pipeline.FramesWritten();
    progress.wallSeconds = SecondsSince(r.firstFrame);
    r.progress.Show(progress);
}

void TakeFrame(Recorder& r, const PresentedFrame& frame)
{
    if (!r.taking) return;
    std::string error;
    if (!r.opened && !Open(r, error)) return Fail(r, error);
    if (r.pipeline.Failed()) return Fail(r, r.pipeline.Error());

    PipelineFrame& taken = r.pipeline.FreeFrame();
    std::copy_n(frame.pixels, ScreenBytes, taken.pixels.data());
    std::copy_n(frame.screen, ScreenBytes, taken.screen.data());
    std::copy_n(frame.palette, taken.palette.size(), taken.palette.data());
    std::copy_n(frame.colours, taken.colours.size(), taken.colours.data());
    // The samples that end with this frame, counted from the first: the
    // fraction of a sample carries on, so sound and picture never part.
    const std::int64_t due = (r.framesTaken + 1) * RecordingSampleRate / r.settings.framesPerSecond;
    const int samples = static_cast<int>(due - r.samplesTaken);
    taken.samples.resize(static_cast<std::size_t>(samples) * 2);
    // The sound ends at the song's wrap, which ends the show with this frame.
    const int beforeWrap = KitMixUntilWrap(taken.samples.data(), samples);
    taken.samples.resize(static_cast<std::size_t>(beforeWrap) * 2);
    r.samplesTaken = due;
    ++r.framesTaken;
    r.pipeline.Send(taken);
    if (beforeWrap < samples) r.taking = false;

    if (r.progress.Due()) ShowProgress(r);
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
    EndUnfinished(r);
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
    r.opened = false;
    r.finished = false;
    r.reported = false;
    r.framesTaken = 0;
    r.samplesTaken = 0;
    r.framesDue = 0;
    KitMixForRecording(RecordingSampleRate);
}

void RecordFrame(const PresentedFrame& frame)
{
    TakeFrame(State(), frame);
}

void FinishRecording()
{
    Recorder& r = State();
    if (!r.started) return;
    KitMixForRecording(0);
    if (r.reported) {
        r.started = false;
        return;
    }
    if (!r.opened) {
        std::fprintf(stderr, "demo: nothing recorded to \"%s\": no frame was shown\n", r.settings.file.c_str());
        r.reported = true;
        r.started = false;
        RequestRunEnd(1);
        return;
    }
    r.taking = false;
    std::string error;
    const bool written = r.pipeline.Finish(error);
    r.progress.Clear();
    if (!written) return Fail(r, error);
    // On the disk before the name points at it.
    if (!r.file.Complete()) return Fail(r, std::strerror(errno));
    r.started = false;
    struct stat status {};
    stat(r.settings.file.c_str(), &status);
    const double wall = SecondsSince(r.firstFrame);
    const double seconds = static_cast<double>(r.framesTaken) / r.settings.framesPerSecond;
    r.summary = SummaryLine(r.framesTaken, seconds, r.settings.file, static_cast<std::uint64_t>(status.st_size),
                            wall > 0 ? seconds / wall : 0);
    r.finished = true;
    CatchInterrupts(false);
}
