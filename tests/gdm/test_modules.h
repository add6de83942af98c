// Small modules made with the GDM writer for the writer's and the music
// tests: a 14-channel song with known orders, rows and tempo, and one whose
// pan map marks every channel unused.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gdm/gdm_writer.h"

// Tempo 4 at 200 BPM: a tick is 2.5 / 200 s, a row 4 ticks.
constexpr std::uint8_t FixtureTempo = 4;
constexpr std::uint8_t FixtureBpm = 200;
constexpr double FixtureRowSeconds = 4 * 2.5 / 200;  // 0.05 s
constexpr double FixturePatternSeconds = GdmRows * FixtureRowSeconds;  // 3.2 s
constexpr int FixtureChannels = 14;
inline const std::vector<std::uint8_t> FixtureOrders = {0, 1, 2, 1};
constexpr int FixturePatterns = 3;

// A square wave of 32 samples, looped.
inline GdmSample SquareSample()
{
    GdmSample sample;
    sample.name = "square";
    for (int i = 0; i < 32; ++i) {
        sample.data.push_back(i < 16 ? 0xC0 : 0x40);
    }
    sample.loop = true;
    sample.loop_start = 0;
    sample.loop_end = 32;
    sample.volume = 48;
    return sample;
}

inline GdmModule FourteenChannelModule()
{
    GdmModule module;
    module.title = "fourteen channels";
    module.musician = "sound tests";
    module.tempo = FixtureTempo;
    module.bpm = FixtureBpm;
    for (int channel = 0; channel < FixtureChannels; ++channel) {
        module.pan_map[static_cast<std::size_t>(channel)] = channel % 2 == 0 ? GdmPanLeft : GdmPanRight;
    }
    module.orders = FixtureOrders;
    module.patterns.resize(FixturePatterns);
    module.samples.push_back(SquareSample());
    // Every pattern sounds: a note on a few channels every 16 rows.
    for (std::size_t p = 0; p < module.patterns.size(); ++p) {
        for (int row = 0; row < GdmRows; row += 16) {
            for (int channel = 0; channel < 4; ++channel) {
                GdmCell& cell =
                    module.patterns[p].rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
                cell.note = static_cast<std::uint8_t>(1 + 12 * 4 + 3 * channel + static_cast<int>(p));
                cell.sample = 1;
            }
        }
    }
    return module;
}

// The same song with every channel marked unused in the pan map (and so no
// events at all).
inline GdmModule UnusedChannelsModule()
{
    GdmModule module = FourteenChannelModule();
    module.pan_map = GdmUnusedPanMap();
    for (GdmPattern& pattern : module.patterns) {
        pattern = GdmPattern{};
    }
    return module;
}
