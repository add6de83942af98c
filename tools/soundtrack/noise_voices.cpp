// The one-shot sounds: a kick from a pitch-swept sine, a snare from a sine
// and band-passed noise, hats and cymbals from high-passed noise and clashing
// square waves, a clap from a few noise bursts, risers from swept noise.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/soundtrack/synth.h"

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

// One-pole filters; coefficient from the corner frequency.
struct LowPass {
    double a = 0, y = 0;
    // Each call moves y towards the input by the fraction a; 3000 Hz at a rate of 44100 gives
    // about 0.35. As y carries over between calls, a filter must be fed one sound's samples in
    // order.
    LowPass(double hz, double rate) : a(1 - std::exp(-TwoPi * hz / rate)) {}
    double operator()(double x) { return y += a * (x - y); }
};

struct HighPass {
    LowPass low;
    HighPass(double hz, double rate) : low(hz, rate) {}
    // What the low-pass removes is what is left when its output is subtracted from the input.
    double operator()(double x) { return x - low(x); }
};

size_t Length(const VoiceSettings& s)
{
    // The floor of 1 is applied before the cast, so a zero or negative length still gives one
    // sample.
    return static_cast<size_t>(std::max(1.0, s["length"] * s["rate"]));
}

}  // namespace

void MakeKick(const VoiceSettings& s, VoiceOutput& out)
{
    double rate = s["rate"];
    Noise noise(static_cast<uint32_t>(s["seed"]));
    LowPass click_filter(3000, rate);
    double phase = 0;
    // Keeps the divisor tanh(drive) below away from zero.
    double drive = std::max(0.1, s["drive"]);
    out.wave.resize(Length(s));
    for (size_t i = 0; i < out.wave.size(); ++i) {
        double t = i / rate;
        // Falls exponentially from start towards end: from 200 to 50, the pitch is about 105 after
        // one sweep time.
        double hz = s["end"] + (s["start"] - s["end"]) * std::exp(-t / s["sweep"]);
        // The phase is summed step by step because the pitch changes; sin(TwoPi * hz * t) would
        // bend the phase along with hz.
        phase += TwoPi * hz / rate;
        double body = std::sin(phase) * std::exp(-t / s["decay"]);
        double click = click_filter(noise.Next()) * s["click"] * std::exp(-t / 0.004);
        // Dividing by tanh(drive) maps an input of 1 to 1 at any drive, while quieter parts are
        // lifted: at drive 2, 0.5 becomes about 0.79.
        out.wave[i] = static_cast<float>(std::tanh(drive * (body + click)) / std::tanh(drive));
    }
    FadeTail(out.wave, rate);
    out.c4_rate = rate;
}

void MakeSnare(const VoiceSettings& s, VoiceOutput& out)
{
    double rate = s["rate"];
    Noise noise(static_cast<uint32_t>(s["seed"]));
    HighPass high_pass(s["low"], rate);
    LowPass low_pass(s["high"], rate);
    double phase = 0;
    out.wave.resize(Length(s));
    for (size_t i = 0; i < out.wave.size(); ++i) {
        double t = i / rate;
        // The tone starts at 1.5 times its pitch and settles with a time constant of 10 ms.
        double hz = s["tone"] * (1 + 0.5 * std::exp(-t / 0.01));
        phase += TwoPi * hz / rate;
        double tone = std::sin(phase) * std::exp(-t / s["tone_decay"]);
        // High-pass then low-pass leaves the band between low and high.
        double hiss = low_pass(high_pass(noise.Next())) * std::exp(-t / s["noise_decay"]);
        out.wave[i] = static_cast<float>((1 - s["noise"]) * tone + s["noise"] * 2.5 * hiss);
    }
    FadeTail(out.wave, rate);
    out.c4_rate = rate;
}

void MakeHat(const VoiceSettings& s, VoiceOutput& out)
{
    double rate = s["rate"];
    Noise noise(static_cast<uint32_t>(s["seed"]));
    HighPass first(s["cutoff"], rate);
    HighPass second(s["cutoff"], rate);
    // Six square waves at unrelated pitches give the metallic ring.
    static constexpr double Metal[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double phases[6] = {};
    out.wave.resize(Length(s));
    for (size_t i = 0; i < out.wave.size(); ++i) {
        double t = i / rate;
        double metal = 0;
        for (int k = 0; k < 6; ++k) {
            // One period is 2 units of phase, the first half +1 and the second -1. At a rate of
            // 48000 the 800 Hz wave steps 1/30 a sample, so it repeats every 60 samples.
            phases[k] += 2.0 * Metal[k] / rate;
            metal += std::fmod(phases[k], 2.0) < 1.0 ? 1.0 : -1.0;
        }
        double x = (1 - s["metal"]) * noise.Next() + s["metal"] * metal / 6;
        // Two equal high-passes in series cut the lows twice as steeply as one.
        out.wave[i] = static_cast<float>(second(first(x)) * std::exp(-t / s["decay"]));
    }
    FadeTail(out.wave, rate);
    out.c4_rate = rate;
}

void MakeClap(const VoiceSettings& s, VoiceOutput& out)
{
    double rate = s["rate"];
    Noise noise(static_cast<uint32_t>(s["seed"]));
    HighPass high_pass(s["centre"] * 0.6, rate);
    LowPass low_pass(s["centre"] * 2.5, rate);
    int bursts = std::max(1, static_cast<int>(s["bursts"]));
    // The last burst starts here and has the long decay. With 4 bursts spaced 0.01, short ones
    // start at 0, 10 and 20 ms and the tail at 30 ms. A single burst gives 0, so the fmod branch
    // is never entered.
    double tail_start = (bursts - 1) * s["spacing"];
    out.wave.resize(Length(s));
    for (size_t i = 0; i < out.wave.size(); ++i) {
        double t = i / rate;
        double env = 0;
        if (t < tail_start) {
            double since = std::fmod(t, s["spacing"]);
            env = std::exp(-since / 0.004);
        } else {
            env = std::exp(-(t - tail_start) / s["decay"]);
        }
        out.wave[i] = static_cast<float>(low_pass(high_pass(noise.Next())) * env);
    }
    FadeTail(out.wave, rate);
    out.c4_rate = rate;
}

void MakeRiser(const VoiceSettings& s, VoiceOutput& out)
{
    // Noise through a resonant band-pass whose centre sweeps from start to end
    // (a rise, or with fall=1 a fall that fades out), with a sine that follows
    // the sweep.
    double rate = s["rate"];
    Noise noise(static_cast<uint32_t>(s["seed"]));
    double low = 0, band = 0, phase = 0;
    out.wave.resize(Length(s));
    size_t n = out.wave.size();
    for (size_t i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / n;
        // Equal times cover equal pitch ratios: from 200 to 3200 the middle is 800. Both ends must
        // be above zero for this.
        double hz = s["start"] * std::pow(s["end"] / s["start"], x);
        // Capping hz at rate / 6 holds f to at most 2 * sin(pi / 6) = 1, which keeps the feedback
        // filter stable.
        double f = 2 * std::sin(std::numbers::pi * std::min(hz, rate / 6) / rate);
        double q = 0.35;
        // The order matters: high uses the previous low and band, band takes the new high, and low
        // takes the new band. A smaller q damps less and rings more.
        double high = noise.Next() - low - q * band;
        band += f * high;
        low += f * band;
        // The sine runs at a quarter of the centre frequency, two octaves below it.
        phase += TwoPi * hz * 0.25 / rate;
        // A fall drops from 1 to about 0.02; a rise grows from 0.1 towards 1, mostly near its end.
        double level = s["fall"] > 0 ? std::exp(-4 * x) : 0.1 + 0.9 * x * x;
        out.wave[i] = static_cast<float>(level * ((1 - s["tone"]) * band + s["tone"] * std::sin(phase)));
    }
    FadeTail(out.wave, rate);
    out.c4_rate = rate;
}
