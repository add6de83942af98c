/*
 * Turns an instrument definition into an 8-bit sample for the module. SynthesiseInstrument looks
 * its kind up in the Kinds table, lays the written settings over that kind's defaults and passes
 * them to the kind's voice function. The floating-point wave that comes back is checked, scaled to
 * nearly full range and, if it has a short loop, lengthened. The table is also the list of
 * permitted settings, so an instrument can set only what is named there, plus the common volume.
 */
#include "tools/soundtrack/synth.h"

#include <algorithm>
#include <cmath>

namespace {

using Voice = void (*)(const VoiceSettings&, VoiceOutput&);

struct VoiceKind {
    const char* kind;
    Voice make;
    std::vector<std::pair<std::string, double>> defaults;
};

// Every kind's settings with their defaults; "volume" (0..64) is the
// sample's default volume and common to all. Times are seconds at C-4,
// frequencies Hz, levels 0..1.
const std::vector<VoiceKind>& Kinds()
{
    // Built on the first call and kept, so references and iterators into it stay valid.
    static const std::vector<VoiceKind> kinds = {
        {"kick",
         MakeKick,
         {{"rate", 16000},
          {"length", 0.4},
          {"start", 150},
          {"end", 45},
          {"sweep", 0.04},
          {"decay", 0.18},
          {"click", 0.25},
          {"drive", 1.5},
          {"seed", 1}}},
        {"snare",
         MakeSnare,
         {{"rate", 16000},
          {"length", 0.3},
          {"tone", 190},
          {"tone_decay", 0.06},
          {"noise_decay", 0.12},
          {"noise", 0.7},
          {"low", 600},
          {"high", 7000},
          {"seed", 2}}},
        {"hat",
         MakeHat,
         {{"rate", 22050}, {"length", 0.08}, {"decay", 0.03}, {"cutoff", 7000}, {"metal", 0.4}, {"seed", 3}}},
        {"clap",
         MakeClap,
         {{"rate", 16000},
          {"length", 0.3},
          {"decay", 0.1},
          {"bursts", 3},
          {"spacing", 0.011},
          {"centre", 1200},
          {"seed", 4}}},
        {"tone",
         MakeTone,
         {{"period", 64},
          {"cycles", 1},
          {"voices", 1},
          {"detune", 1},
          {"harmonics", 16},
          {"even", 1},
          {"tilt", 1},
          {"cutoff_start", 16},
          {"cutoff_end", 16},
          {"cutoff_time", 0.1},
          {"attack", 0.005},
          {"decay", 0.2},
          {"sustain", 1},
          {"length", 0.5},
          {"loop", 1},
          {"fifth", 0},
          {"sub", 0}}},
        {"bell", MakeBell, {{"period", 32}, {"length", 1.5}, {"decay", 0.6}, {"bright", 0.5}}},
        {"riser",
         MakeRiser,
         {{"rate", 11025}, {"length", 2}, {"start", 300}, {"end", 5000}, {"tone", 0.3}, {"fall", 0}, {"seed", 5}}},
    };
    return kinds;
}

}  // namespace

// Scales the last 4 ms or so linearly down to zero. At 16000 Hz that is 65 samples, the last
// multiplied by 0 and the first by 64/65. An empty wave gives n = 0 and is left alone.
void FadeTail(std::vector<float>& wave, double rate)
{
    size_t n = std::min(wave.size(), static_cast<size_t>(0.004 * rate) + 1);
    for (size_t i = 0; i < n; ++i) wave[wave.size() - 1 - i] *= static_cast<float>(i) / n;
}

double VoiceSettings::operator[](const std::string& key) const
{
    for (const auto& [name, value] : values_)
        if (name == key) return value;
    // An unknown name reads as 0 without complaint, so a voice should ask only for names in its
    // defaults.
    return 0;
}

bool SynthesiseInstrument(const InstrumentDefinition& definition, GdmSample& sample, std::string& error)
{
    const auto& kinds = Kinds();
    auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const VoiceKind& k) { return definition.kind == k.kind; });
    std::string where = "line " + std::to_string(definition.line) + ": instrument " +
        std::to_string(definition.number) + " \"" + definition.name + "\": ";
    if (kind == kinds.end()) {
        error = where + "unknown kind '" + definition.kind + "'";
        return false;
    }
    // A copy, because the table is shared by all instruments.
    auto values = kind->defaults;
    values.emplace_back("volume", 64);
    // Settings apply in order, so the last of two with the same name wins.
    for (const auto& [key, value] : definition.settings) {
        auto slot = std::find_if(values.begin(), values.end(), [&key = key](const auto& v) { return v.first == key; });
        if (slot == values.end()) {
            error = where + "'" + definition.kind + "' has no setting '" + key + "'";
            return false;
        }
        slot->second = value;
    }
    VoiceSettings settings(values);
    if (settings["volume"] < 0 || settings["volume"] > 64) {
        error = where + "volume must be 0..64";
        return false;
    }

    VoiceOutput out;
    kind->make(settings, out);
    // The rate must fit the sample's 16-bit field. The loop must be non-empty and lie inside the
    // wave, since the resizing and repeating below depend on it.
    if (out.wave.empty() || out.c4_rate < 1000 || out.c4_rate > 65535 ||
        (out.loop && (out.loop_start >= out.loop_end || out.loop_end > out.wave.size()))) {
        error = where + "settings give no playable sample (rate " + std::to_string(out.c4_rate) + ", " +
            std::to_string(out.wave.size()) + " samples)";
        return false;
    }

    float peak = 0;
    for (float v : out.wave) peak = std::max(peak, std::fabs(v));
    // The loudest value becomes 126 steps, so a peak of 0.5 gives a scale of 252 and bytes from 2
    // to 254 around 128. The voice's own peak level is lost; the volume setting carries loudness
    // instead. Silence gets scale 0 and becomes all 128.
    float scale = peak > 0 ? 126.0f / peak : 0.0f;
    sample = GdmSample{};
    sample.name = definition.name;
    sample.data.reserve(out.wave.size());
    for (float v : out.wave)
        sample.data.push_back(static_cast<uint8_t>(std::clamp(std::lround(v * scale) + 128, 1L, 255L)));
    sample.loop = out.loop;
    if (out.loop) {
        // The sound ends with its loop. A short loop is repeated whole until
        // it is ShortestLoop long: the same sound, and a reader that takes
        // the loop one sample shorter or longer stays within half a cent.
        sample.data.resize(out.loop_end);
        // Copied out because a vector may not insert a range of its own elements.
        const std::vector<uint8_t> once(sample.data.begin() + out.loop_start, sample.data.end());
        // Only whole repeats are added, so the end still joins the start; the result may overshoot
        // ShortestLoop.
        while (sample.data.size() - out.loop_start < ShortestLoop)
            sample.data.insert(sample.data.end(), once.begin(), once.end());
        sample.loop_start = out.loop_start;
        sample.loop_end = static_cast<uint32_t>(sample.data.size());
    }
    sample.c4_rate = static_cast<uint16_t>(std::lround(out.c4_rate));
    sample.volume = static_cast<uint8_t>(std::lround(settings["volume"]));
    return true;
}
