#include "parts/part_stats.h"

#include <deque>
#include <string>
#ifndef __EMSCRIPTEN__
#include <sched.h>

#include "parts/checksum_thread.h"
#endif

#include "parts/frame_checksum.h"
#include "platform/display.h"
#include "platform/timer.h"

namespace {

struct EffectStats {
    std::string name;
    long frames = 0;
    double seconds = 0;
    double frameCost = 0;
    std::optional<std::uint64_t> drawn;  // by the video output while the effect ran, when it counts them
    std::uint64_t checksum = Fnv1aStart;
};

// A deque, whose entries stay where they are as effects are added, so that
// the checksum thread can go on writing an effect's checksum after its run.
std::deque<EffectStats> stats;
bool checksumFrames = false;

std::size_t EntryOf(std::string_view effect)
{
    for (std::size_t i = 0; i < stats.size(); ++i) {
        if (stats[i].name == effect) return i;
    }
    stats.emplace_back().name = std::string(effect);
    return stats.size() - 1;
}

void ChecksumInline(const PresentedFrame& frame, void* context)
{
    std::uint64_t& checksum = *static_cast<std::uint64_t*>(context);
    checksum = Fnv1aFrame(frame.screen, frame.palette, checksum);
}

#ifdef __EMSCRIPTEN__
// The page has no threads: each frame is checksummed as it is presented.
PresentObserver ChecksumObserver()
{
    return ChecksumInline;
}
#else
// The checksum costs about a third of a mean frame, so that a thread of its
// own checksums copies of the frames while the next ones are made; with one
// processor to run on, the thread would only add the copy and the switches,
// and each frame is checksummed as it is presented.
ChecksumThread checksumThread;

void ChecksumOnThread(const PresentedFrame& frame, void* context)
{
    checksumThread.Take(frame.screen, frame.palette, static_cast<std::uint64_t*>(context));
}

bool OneProcessor()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) == 1;
}

PresentObserver ChecksumObserver()
{
    static const bool inlined = OneProcessor();
    return inlined ? ChecksumInline : ChecksumOnThread;
}
#endif

// A cost in microseconds to three significant figures ("11.4", "0.523",
// "152"), so that the cheap effects compare as well as the dear ones.
std::string Microseconds(double seconds)
{
    const double us = 1e6 * seconds;
    const int decimals = us < 1 ? 3 : us < 10 ? 2 : us < 100 ? 1 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, us);
    return text;
}

}  // namespace

std::uint64_t FrameChecksum(std::uint64_t hash)
{
    std::uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i) {
        const Colour c = GetColour(static_cast<std::uint8_t>(i));
        palette[i * 3] = c.r;
        palette[i * 3 + 1] = c.g;
        palette[i * 3 + 2] = c.b;
    }
    return Fnv1aFrame(Screen, palette, hash);
}

void FinishChecksums()
{
#ifndef __EMSCRIPTEN__
    checksumThread.Finish();
#endif
}

void EnablePartStats()
{
    checksumFrames = true;
}

PartStatsRun::PartStatsRun(std::string_view effect)
    : entry_(EntryOf(effect)), started_(ClockSeconds()), drawnBefore_(VideoFramesDrawn())
{
    if (checksumFrames) checksum_.emplace(ChecksumObserver(), &stats[entry_].checksum, WatchReads::IndicesAndPalette);
}

PartStatsRun::~PartStatsRun()
{
    checksum_.reset();
    EffectStats& s = stats[entry_];
    s.seconds += ClockSeconds() - started_;
    const std::optional<std::uint64_t> drawn = VideoFramesDrawn();
    if (drawn && drawnBefore_) s.drawn = s.drawn.value_or(0) + (*drawn - *drawnBefore_);
}

void PartStatsRun::FrameMade(double frameCostSeconds)
{
    EffectStats& s = stats[entry_];
    ++s.frames;
    s.frameCost += frameCostSeconds;
}

void WritePartStats(std::FILE* to)
{
    // 72 columns (while a frame costs under 100 ms), so that a line fits a
    // terminal with room to spare; the frame rate is frames over seconds.
    FinishChecksums();
    for (const EffectStats& s : stats) {
        const std::string cost = Microseconds(s.frames > 0 ? s.frameCost / s.frames : 0);
        std::fprintf(to, "%-15s %5ld frames %6.2f s %5s us checksum %016llx", s.name.c_str(), s.frames, s.seconds,
                     cost.c_str(), static_cast<unsigned long long>(s.checksum));
        if (s.drawn) std::fprintf(to, " %llu drawn", static_cast<unsigned long long>(*s.drawn));
        std::fputc('\n', to);
    }
    std::fflush(to);
}

void ClearPartStats()
{
    FinishChecksums();
    stats.clear();
}

std::vector<PartFrameCost> PartFrameCosts()
{
    std::vector<PartFrameCost> costs;
    for (const EffectStats& s : stats) costs.push_back({s.name, s.frames, s.frames > 0 ? s.frameCost / s.frames : 0});
    return costs;
}
