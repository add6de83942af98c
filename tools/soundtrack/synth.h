// The instruments' sounds, made by code: drums from noise and pitch-swept
// sines, tones from sums of harmonics, effects from swept noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gdm/gdm_writer.h"
#include "tools/soundtrack/instrument_list.h"

// Middle C; a tone whose cycle is `period` samples plays at C-4 when its
// C4 rate is MiddleC * period.
constexpr double MiddleC = 261.6255653;

// A voice's raw output before it becomes 8-bit: samples in -1 .. 1, a loop
// [loop_start, loop_end) when the sound sustains, and its C-4 rate.
struct VoiceOutput {
    std::vector<float> wave;
    bool loop = false;
    uint32_t loop_start = 0;
    uint32_t loop_end = 0;
    double c4_rate = 0;
};

// Settings of one instrument after its defaults are filled in.
class VoiceSettings {
public:
    explicit VoiceSettings(std::vector<std::pair<std::string, double>> values) : values_(std::move(values)) {}
    double operator[](const std::string& key) const;

private:
    std::vector<std::pair<std::string, double>> values_;
};

// The voice kinds; each fills `out` from its settings.
void MakeKick(const VoiceSettings& s, VoiceOutput& out);
void MakeSnare(const VoiceSettings& s, VoiceOutput& out);
void MakeHat(const VoiceSettings& s, VoiceOutput& out);
void MakeClap(const VoiceSettings& s, VoiceOutput& out);
void MakeTone(const VoiceSettings& s, VoiceOutput& out);
void MakeBell(const VoiceSettings& s, VoiceOutput& out);
void MakeRiser(const VoiceSettings& s, VoiceOutput& out);

// Ends a one-shot sound smoothly over its last few milliseconds.
void FadeTail(std::vector<float>& wave, double rate);

// Small deterministic noise source, so the module is the same on every build.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next()
    {  // uniform in -1 .. 1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t state_;
};

// Loops are at least this long: one sample more or less, as readers of the
// loop end differ, moves the pitch by 1200 * log2(3464 / 3463), just under
// half a cent.
constexpr size_t ShortestLoop = 3463;

// Makes the instrument's sample: checks its kind and settings, runs the
// voice, scales it to the 8-bit range and lays out its loop, ending the
// sample, at least ShortestLoop long. False with a message on an unknown
// kind or setting.
bool SynthesiseInstrument(const InstrumentDefinition& definition, GdmSample& sample, std::string& error);
