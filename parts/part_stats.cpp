#include "parts/part_stats.h"

#include <string>
#include <vector>

#include "platform/display.h"

namespace {

constexpr std::uint64_t ChecksumStart = 14695981039346656037ull;
constexpr std::uint64_t ChecksumPrime = 1099511628211ull;

struct EffectStats {
    std::string name;
    long frames = 0;
    double seconds = 0;
    double frameCost = 0;
    std::uint64_t checksum = ChecksumStart;
};

std::vector<EffectStats> stats;
bool checksumFrames = false;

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
    if (checksumFrames) s.checksum = FrameChecksum(s.checksum);
}

void RecordPartSeconds(std::string_view effect, double seconds)
{
    StatsOf(effect).seconds += seconds;
}

void WritePartStats(std::FILE* to)
{
    for (const EffectStats& s : stats) {
        double fps = s.seconds > 0 ? s.frames / s.seconds : 0;
        double cost = s.frames > 0 ? 1000 * s.frameCost / s.frames : 0;
        std::fprintf(to, "%-26s %6ld frames %8.2f s %8.1f fps %8.3f ms/frame  checksum %016llx\n", s.name.c_str(),
                     s.frames, s.seconds, fps, cost, static_cast<unsigned long long>(s.checksum));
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
