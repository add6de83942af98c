/*
 * Builds one small module in memory for each entry of the effect table, checks it and turns it
 * into named bytes. All modules start from the same base of two patterns and two tones; only the
 * effect and its data bytes differ. The cells are filled by plain arithmetic on a step counter,
 * without randomness. A module that fails the check ends the process, so no partial list is
 * returned.
 */
#include "fuzz/module_seeds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/gdm/gdm_writer.h"

namespace {

constexpr int Channels = 4;

// The data list must not be empty: its size is the divisor when a value is picked.
struct EffectCase {
    std::uint8_t effect;
    std::vector<std::uint8_t> data;
};

// Each effect with a few values of its data byte; the extended effect
// with each of the sub-effects the loaders keep.
const std::vector<EffectCase> EffectCases = {
    {GdmNoEffect, {0}},
    {GdmPortaUp, {0x01, 0x10, 0xFF}},
    {GdmPortaDown, {0x01, 0x10, 0xFF}},
    {GdmTonePorta, {0x04, 0x40, 0xFF}},
    {GdmVibrato, {0x11, 0x48, 0xFF}},
    {GdmTonePortaVolSlide, {0x10, 0x01, 0xFF}},
    {GdmVibratoVolSlide, {0x10, 0x01, 0xFF}},
    {GdmTremolo, {0x11, 0x48, 0xFF}},
    {GdmSampleOffset, {0x01, 0x08, 0xFF}},
    {GdmVolumeSlide, {0x10, 0x01, 0xF0, 0x0F}},
    {GdmPositionJump, {0x00, 0x01, 0x7F}},
    {GdmSetVolume, {0x00, 0x20, 0x40}},
    {GdmPatternBreak, {0x00}},
    {GdmExtended, {0x13, 0x23, 0x62, 0xA4, 0xB4, 0xC2, 0xD2, 0xE2}},
    {GdmSetSpeed, {0x01, 0x03, 0x1F}},
    {GdmArpeggio, {0x37, 0x47, 0xFF}},
    {GdmRetrigVolSlide, {0x13, 0x83, 0xF1}},
    {GdmGlobalVolume, {0x00, 0x20, 0x40}},
    {GdmFineVibrato, {0x11, 0x4F}},
    {GdmSpecial, {0x80, 0x84, 0x8F}},
    {GdmSetBpm, {0x20, 0x7D, 0xFF}},
};

// A sine of length samples; looped over its second half when looped.
GdmSample Tone(int length, bool looped, std::uint8_t volume, std::uint8_t pan)
{
    GdmSample sample;
    sample.name = "tone";
    for (int i = 0; i < length; ++i) {
        // The sine has a period of 64 samples and stays within 28 to 228, so it fits a byte. For
        // length 256 the loop starts at 128, two whole periods in, so the wave joins up where it
        // repeats.
        sample.data.push_back(static_cast<std::uint8_t>(128 + std::lround(100 * std::sin(i * 6.283185 / 64))));
    }
    sample.loop = looped;
    sample.loop_start = looped ? static_cast<std::uint32_t>(length / 2) : 0;
    sample.loop_end = looped ? static_cast<std::uint32_t>(length) : 0;
    sample.volume = volume;
    sample.pan = pan;
    return sample;
}

GdmModule BaseModule()
{
    GdmModule module;
    module.title = "fuzz seed";
    module.tempo = 3;
    module.bpm = 150;
    module.pan_map[0] = GdmPanLeft;
    module.pan_map[1] = GdmPanRight;
    module.pan_map[2] = GdmPanCentre;
    module.pan_map[3] = 16;
    // Both orders must name existing patterns, hence the resize to two.
    module.orders = {0, 1};
    module.patterns.resize(2);
    module.samples.push_back(Tone(256, true, 64, 0xFF));
    module.samples.push_back(Tone(512, false, 40, 3));
    return module;
}

// The effect on every channel in turn, after notes from low to high.
GdmModule EffectModule(const EffectCase& effectCase)
{
    GdmModule module = BaseModule();
    // Runs on across both patterns, so the second continues the sequence of notes and data values.
    int step = 0;
    for (GdmPattern& pattern : module.patterns) {
        for (int row = 0; row < GdmRows; row += 4) {
            // Channel and sample share parity: channels 0 and 2 get sample 1, the looped tone, and
            // channels 1 and 3 get sample 2, the one-shot.
            const int channel = step % Channels;
            GdmCell& cell = pattern.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
            // Stays within 1 to 96. As 7 and 96 have no common factor, no note repeats within 96
            // steps: step 13 gives 92, step 14 wraps to 3.
            cell.note = static_cast<std::uint8_t>(1 + (step * 7) % 96);
            cell.sample = static_cast<std::uint8_t>(1 + step % 2);
            // Every third step sets a volume from 0 to 64: steps 0, 3, 6, 9 and 12 give 0, 48, 16,
            // 64 and 32.
            cell.volume = step % 3 == 0 ? static_cast<std::int8_t>(16 * (step % 5)) : std::int8_t{-1};
            // The effect goes one row below the note in the same channel, so it acts on a note
            // already started.
            GdmCell& next = pattern.rows[static_cast<std::size_t>(row + 1)][static_cast<std::size_t>(channel)];
            next.effect = effectCase.effect;
            next.effect_data = effectCase.data[static_cast<std::size_t>(step) % effectCase.data.size()];
            ++step;
        }
        // An event in the last channel, so that both readers count it.
        pattern.rows[GdmRows - 1][Channels - 1].volume = 32;
    }
    return module;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> ModuleSeeds()
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
    for (const EffectCase& effectCase : EffectCases) {
        const GdmModule module = EffectModule(effectCase);
        // An empty string means the module passed; it is checked before any bytes are made from
        // it.
        const std::string fault = CheckGdm(module);
        if (!fault.empty()) {
            std::fprintf(stderr, "fuzz_seeds: the seed of effect %02x is not a module both read: %s\n",
                         effectCase.effect, fault.c_str());
            std::exit(1);
        }
        char name[32];
        // The effect number alone makes the name unique, so a second table entry for the same
        // effect would produce a duplicate file name.
        std::snprintf(name, sizeof name, "effect_%02x.gdm", effectCase.effect);
        seeds.emplace_back(name, WriteGdm(module));
    }
    return seeds;
}
