#include "parts/part_stats.h"

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timer.h"

namespace {

constexpr std::uint64_t ChecksumStart = 14695981039346656037ull;
constexpr std::uint64_t ChecksumPrime = 1099511628211ull;

struct EffectStats {
    std::string name;
    long frames = 0;
    double seconds = 0;
    double frameCost = 0;
    std::optional<std::uint64_t> drawn;  // by the video output while the effect ran, when it counts them
    std::uint64_t checksum = ChecksumStart;
};

std::vector<EffectStats> stats;
bool checksumFrames = false;

std::size_t EntryOf(std::string_view effect)
{
    for (std::size_t i = 0; i < stats.size(); ++i) {
        if (stats[i].name == effect) return i;
    }
    stats.emplace_back().name = std::string(effect);
    return stats.size() - 1;
}

std::uint64_t Mix(std::uint64_t hash, std::uint8_t byte)
{
    return (hash ^ byte) * ChecksumPrime;
}

std::uint64_t Checksum(const std::uint8_t* screen, const std::uint8_t* palette, std::uint64_t hash)
{
    for (int i = 0; i < ScreenBytes; ++i) hash = Mix(hash, screen[i]);
    for (int i = 0; i < 256 * 3; ++i) hash = Mix(hash, palette[i] & 63);
    return hash;
}

void ChecksumFrame(const PresentedFrame& frame, void* context)
{
    EffectStats& s = stats[*static_cast<const std::size_t*>(context)];
    s.checksum = Checksum(frame.screen, frame.palette, s.checksum);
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
    return Checksum(Screen, palette, hash);
}

void EnablePartStats()
{
    checksumFrames = true;
}

PartStatsRun::PartStatsRun(std::string_view effect)
    : entry_(EntryOf(effect)), started_(ClockSeconds()), drawnBefore_(VideoFramesDrawn())
{
    if (checksumFrames) checksum_.emplace(ChecksumFrame, &entry_);
}

PartStatsRun::~PartStatsRun()
{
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
    for (const EffectStats& s : stats) {
        double cost = s.frames > 0 ? 1000 * s.frameCost / s.frames : 0;
        std::fprintf(to, "%-15s %5ld frames %6.2f s %5.2f ms checksum %016llx", s.name.c_str(), s.frames, s.seconds,
                     cost, static_cast<unsigned long long>(s.checksum));
        if (s.drawn) std::fprintf(to, " %llu drawn", static_cast<unsigned long long>(*s.drawn));
        std::fputc('\n', to);
    }
    std::fflush(to);
}

void ClearPartStats()
{
    stats.clear();
}

std::vector<PartFrameCost> PartFrameCosts()
{
    std::vector<PartFrameCost> costs;
    for (const EffectStats& s : stats) costs.push_back({s.name, s.frames, s.frames > 0 ? s.frameCost / s.frames : 0});
    return costs;
}
