#include "parts/part_stats.h"

#include <string>
#include <vector>

namespace {

struct EffectStats {
    std::string name;
    long frames = 0;
    double seconds = 0;
    double frameCost = 0;
};

std::vector<EffectStats> stats;

EffectStats& StatsOf(std::string_view effect)
{
    for (EffectStats& s : stats) {
        if (s.name == effect) return s;
    }
    stats.push_back({std::string(effect)});
    return stats.back();
}

}  // namespace

void RecordPartFrame(std::string_view effect, double frameCostSeconds)
{
    EffectStats& s = StatsOf(effect);
    ++s.frames;
    s.frameCost += frameCostSeconds;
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
        std::fprintf(to, "%-26s %6ld frames %8.2f s %8.1f fps %8.3f ms/frame\n", s.name.c_str(), s.frames,
                     s.seconds, fps, cost);
    }
    std::fflush(to);
}

void ClearPartStats()
{
    stats.clear();
}
