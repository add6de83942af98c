#include "platform/recorder/progress_line.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int BarWidth = 20;
constexpr double ProgressInterval = 0.25;

// Text beyond 159 characters is cut, so SummaryLine joins the file name, which may be longer,
// outside it.
std::string Format(const char* format, auto... values)
{
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string MinutesSeconds(double seconds)
{
    const long whole = std::lround(std::max(seconds, 0.0));
    return Format("%ld:%02ld", whole / 60, whole % 60);
}

}  // namespace

std::string ProgressLine(const RecordingProgress& p)
{
    const double fps = p.framesPerSecond > 0 ? p.framesPerSecond : 60.0;
    const double recordedSeconds = static_cast<double>(p.framesTaken) / fps;
    const double speed = p.wallSeconds > 0 ? recordedSeconds / p.wallSeconds : 0;
    const long long written = p.framesWritten;
    if (p.framesDue <= 0) return Format("%lld frames  %.1fx real time", written, speed);
    const double done = std::clamp(static_cast<double>(p.framesTaken) / static_cast<double>(p.framesDue), 0.0, 1.0);
    const int filled = static_cast<int>(done * BarWidth);
    std::string bar(static_cast<std::size_t>(BarWidth), '-');
    std::fill_n(bar.begin(), filled, '#');
    std::string line = Format("[%s] %3d%%  %lld/%lld frames  %.1fx real time", bar.c_str(),
                              static_cast<int>(done * 100), written, static_cast<long long>(p.framesDue), speed);
    if (speed > 0) {
        const double leftSeconds = static_cast<double>(std::max<std::int64_t>(p.framesDue - p.framesTaken, 0)) / fps;
        line += "  " + MinutesSeconds(leftSeconds / speed) + " left";
    }
    return line;
}

std::string SummaryLine(std::int64_t frames, double seconds, const std::string& file, std::uint64_t bytes, double speed)
{
    const double tenths = std::round(seconds * 10) / 10;
    const long minutes = static_cast<long>(tenths / 60);
    return Format("Recorded %lld frame%s (%ld:%04.1f) to ", static_cast<long long>(frames), frames == 1 ? "" : "s",
                  minutes, tenths - 60.0 * static_cast<double>(minutes)) +
        file + Format(": %.1f MB, %.1fx real time", static_cast<double>(bytes) / 1e6, speed);
}

void ProgressDisplay::Start()
{
    terminal_ = isatty(STDERR_FILENO) != 0;
    shown_ = false;
    last_ = std::chrono::steady_clock::now();
}

bool ProgressDisplay::Due() const
{
    return terminal_ &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - last_).count() >= ProgressInterval;
}

void ProgressDisplay::Show(const RecordingProgress& progress)
{
    last_ = std::chrono::steady_clock::now();
    std::fprintf(stderr, "\r%s\x1b[K", ProgressLine(progress).c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressDisplay::Clear()
{
    if (!shown_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}
