// Pitched sounds built from sums of harmonics: the wave is band-limited by
// construction and, for sustained sounds, exactly periodic over its loop, so
// the loop has no seam at any pitch.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "tools/soundtrack/synth.h"

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

// A value that starts at `from` and settles exponentially on `to`; with a
// finite `until` it arrives exactly there, so a loop that starts at `until`
// continues without a step.
double Settle(double from, double to, double t, double time, double until)
{
    if (time <= 0) return to;
    double end = std::isfinite(until) ? std::exp(-until / time) : 0.0;
    if (t >= until) return to;
    return to + (from - to) * (std::exp(-t / time) - end) / (1 - end);
}

}  // namespace

void MakeTone(const VoiceSettings& s, VoiceOutput& out)
{
    int period = std::max(8, static_cast<int>(s["period"]));
    int cycles = std::max(1, static_cast<int>(s["cycles"]));
    int voices = std::clamp(static_cast<int>(s["voices"]), 1, 5);
    int detune = static_cast<int>(s["detune"]);
    int harmonics = std::max(1, static_cast<int>(s["harmonics"]));
    double rate = MiddleC * period;
    size_t loop_length = static_cast<size_t>(cycles) * period;
    bool loop = s["loop"] > 0;
    double attack = std::max(0.0005, s["attack"]);

    // Each voice runs a whole number of cycles over the loop: the centre one
    // `cycles`, the others `detune` cycles more or fewer.
    struct Partial {
        double step;  // cycles per sample of the fundamental
        double phase;  // start phase in cycles
        double level;
    };
    static constexpr int Offsets[] = {0, -1, 1, -2, 2};
    static constexpr double Phases[] = {0.0, 0.37, 0.71, 0.13, 0.56};
    std::vector<Partial> partials;
    for (int v = 0; v < voices; ++v)
        partials.push_back({static_cast<double>(cycles + Offsets[v] * detune) / loop_length, Phases[v], 1.0 / voices});
    // A fifth above and a sine an octave below; whole cycles over the loop
    // when `cycles` is even.
    if (s["fifth"] > 0) partials.push_back({1.5 * cycles / loop_length, 0.25, s["fifth"]});

    double until = std::numeric_limits<double>::infinity();
    size_t length = static_cast<size_t>(std::max(1.0, s["length"] * rate));
    if (loop) {
        double settle = std::max({s["length"], attack + 6 * s["decay"], 6 * s["cutoff_time"]});
        size_t loops = static_cast<size_t>(std::ceil(settle * rate / loop_length));
        until = static_cast<double>(loops * loop_length) / rate;
        length = (loops + 1) * loop_length;
        out.loop = true;
        out.loop_start = static_cast<uint32_t>(loops * loop_length);
        out.loop_end = static_cast<uint32_t>(length);
    }

    out.wave.resize(length);
    std::vector<double> weight(harmonics + 1);
    for (size_t i = 0; i < length; ++i) {
        double t = i / rate;
        double cutoff = Settle(s["cutoff_start"], s["cutoff_end"], t, s["cutoff_time"], until);
        cutoff = std::max(0.5, cutoff);
        for (int k = 1; k <= harmonics; ++k)
            weight[k] = (k % 2 ? 1.0 : s["even"]) / std::pow(k, s["tilt"]) / std::sqrt(1 + std::pow(k / cutoff, 4));
        double env = t < attack ? std::pow(std::sin(0.5 * std::numbers::pi * t / attack), 2)
                                : Settle(1, s["sustain"], t - attack, s["decay"], until - attack);
        double x = 0;
        for (const Partial& p : partials) {
            double cycle = p.phase + p.step * static_cast<double>(i);
            for (int k = 1; k <= harmonics && k * p.step < 0.45; ++k)
                x += p.level * weight[k] * std::sin(TwoPi * k * cycle);
        }
        if (s["sub"] > 0) x += s["sub"] * std::sin(TwoPi * 0.5 * cycles * i / loop_length);
        out.wave[i] = static_cast<float>(env * x);
    }
    if (!loop) FadeTail(out.wave, rate);
    out.c4_rate = rate;
}

void MakeBell(const VoiceSettings& s, VoiceOutput& out)
{
    // Partials at the ratios of a struck bar; the high ones die first.
    static constexpr double Ratios[] = {1.0, 2.0, 2.76, 4.07, 5.43};
    static constexpr double Levels[] = {1.0, 0.45, 0.35, 0.18, 0.12};
    static constexpr double Decays[] = {1.0, 0.6, 0.4, 0.25, 0.15};
    int period = std::max(8, static_cast<int>(s["period"]));
    double rate = MiddleC * period;
    size_t length = static_cast<size_t>(std::max(1.0, s["length"] * rate));
    out.wave.resize(length);
    for (size_t i = 0; i < length; ++i) {
        double t = i / rate;
        double x = 0;
        for (int k = 0; k < 5; ++k) {
            if (Ratios[k] / period >= 0.45) continue;
            double level = k == 0 ? Levels[k] : Levels[k] * s["bright"] * 2;
            x += level * std::exp(-t / (s["decay"] * Decays[k])) * std::sin(TwoPi * Ratios[k] * i / period);
        }
        double attack = std::min(1.0, t / 0.002);
        out.wave[i] = static_cast<float>(attack * x);
    }
    FadeTail(out.wave, rate);
    out.c4_rate = rate;
}
