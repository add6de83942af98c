/*
 * Keeps running totals per effect name and prints them as a report. RecordPartFrame adds each
 * frame's cost and, once EnablePartStats has been called, folds the picture into the checksum;
 * RecordPartSeconds adds a run's time and drawn count. Both find or create the entry through
 * StatsOf, so repeated runs of one effect add up in one line. The checksum reads the Screen and
 * palette as they stand, so a frame must be in place before it is recorded.
 */
#include "parts/part_stats.h"

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/options.h"

namespace {

constexpr std::uint64_t ChecksumStart = 14695981039346656037ull;
constexpr std::uint64_t ChecksumPrime = 1099511628211ull;

struct EffectStats {
    std::string name;
    long frames = 0;
    double seconds = 0;
    double frameCost = 0;
    std::uint64_t drawn = 0;  // by the terminal video while the effect ran
    std::uint64_t checksum = ChecksumStart;
};

std::vector<EffectStats> stats;
bool checksumFrames = false;

// The reference holds only until the next new name: push_back may move the entries.
EffectStats& StatsOf(std::string_view effect)
{
    for (EffectStats& s : stats) {
        if (s.name == effect) return s;
    }
    stats.push_back({std::string(effect)});
    return stats.back();
}

std::uint64_t Mix(std::uint64_t hash, std::uint8_t byte)
{
    return (hash ^ byte) * ChecksumPrime;
}

}  // namespace

std::uint64_t FrameChecksum(std::uint64_t hash)
{
    for (std::uint8_t byte : Screen) hash = Mix(hash, byte);
    for (int i = 0; i < 256; ++i) {
        const Colour c = GetColour(static_cast<std::uint8_t>(i));
        // Only the low six bits of a component count, so 64 hashes like 0.
        for (std::uint8_t component : {c.r, c.g, c.b}) hash = Mix(hash, component & 63);
    }
    return hash;
}

void EnablePartStats()
{
    checksumFrames = true;
}

void RecordPartFrame(std::string_view effect, double frameCostSeconds)
{
    EffectStats& s = StatsOf(effect);
    ++s.frames;
    s.frameCost += frameCostSeconds;
    // The hash carries on from the previous frame, so frame order and count matter too.
    if (checksumFrames) s.checksum = FrameChecksum(s.checksum);
}

void RecordPartSeconds(std::string_view effect, double seconds, std::uint64_t framesDrawn)
{
    EffectStats& s = StatsOf(effect);
    s.seconds += seconds;
    s.drawn += framesDrawn;
}

void WritePartStats(std::FILE* to)
{
    // 72 columns (while a frame costs under 100 ms), so that a line fits a
    // terminal with room to spare; the frame rate is frames over seconds.
    for (const EffectStats& s : stats) {
        // An entry made by RecordPartSeconds alone has no frames; its cost prints as 0.
        double cost = s.frames > 0 ? 1000 * s.frameCost / s.frames : 0;
        std::fprintf(to, "%-15s %5ld frames %6.2f s %5.2f ms checksum %016llx", s.name.c_str(), s.frames, s.seconds,
                     cost, static_cast<unsigned long long>(s.checksum));
        if (Options().video == VideoBackend::Terminal) {
            std::fprintf(to, " %llu drawn", static_cast<unsigned long long>(s.drawn));
        }
        std::fputc('\n', to);
    }
    std::fflush(to);
}

void ClearPartStats()
{
    // Checksumming stays enabled if it was.
    stats.clear();
}

std::vector<PartFrameCost> PartFrameCosts()
{
    std::vector<PartFrameCost> costs;
    for (const EffectStats& s : stats) costs.push_back({s.name, s.frames, s.frames > 0 ? s.frameCost / s.frames : 0});
    return costs;
}
