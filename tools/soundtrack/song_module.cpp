/*
 * Copies a parsed score and its samples into a GdmModule, cell by cell, translating effect letters
 * through EffectNumber. It leans on ParseScore's checks: each pattern is taken to hold GdmRows
 * rows with a cell per channel, and the header numbers to fit in a byte. A failure part way leaves
 * the module half filled.
 */
#include "tools/soundtrack/song_module.h"

namespace {

uint8_t EffectNumber(char letter)
{
    switch (letter) {
    case '0':
        return GdmArpeggio;
    case 'A':
        return GdmVolumeSlide;
    case 'E':
        return GdmExtended;
    default:
        return static_cast<uint8_t>(letter - '0');  // 1..7 and 9 keep their numbers
    }
}

}  // namespace

bool BuildModule(const Score& score, std::vector<GdmSample> samples, GdmModule& module, std::string& error)
{
    if (score.channels.size() > GdmMaxChannels) {
        error = "more than 32 channels";
        return false;
    }
    module = GdmModule{};
    module.title = score.title;
    module.musician = score.musician;
    module.master_volume = static_cast<uint8_t>(score.master_volume);
    module.tempo = static_cast<uint8_t>(score.speed);
    module.bpm = static_cast<uint8_t>(score.bpm);
    for (size_t c = 0; c < score.channels.size(); ++c) module.pan_map[c] = score.channels[c].pan;
    for (int order : score.orders) module.orders.push_back(static_cast<uint8_t>(order));
    for (const ScorePattern& pattern : score.patterns) {
        GdmPattern& out = module.patterns.emplace_back();
        for (int row = 0; row < GdmRows; ++row) {
            for (size_t c = 0; c < score.channels.size(); ++c) {
                const ScoreCell& cell = pattern.rows[row][c];
                // Instrument 0 means none and passes. With three samples, 4 is the first number
                // refused.
                if (cell.instrument > samples.size()) {
                    error = "pattern " + std::to_string(pattern.number) + " row " + std::to_string(row) + " channel " +
                        std::to_string(c) + ": no instrument " + std::to_string(cell.instrument);
                    return false;
                }
                GdmCell& gdm = out.rows[row][c];
                gdm.note = cell.note;
                gdm.sample = cell.instrument;
                // A cut is stored as volume 0; a negative volume, meaning none was written, passes
                // through.
                gdm.volume = cell.cut ? 0 : cell.volume;
                // Tests for the zero character, not the digit: arpeggio's '0' is non-zero and gets
                // through.
                if (cell.effect) {
                    gdm.effect = EffectNumber(cell.effect);
                    gdm.effect_data = cell.effect_data;
                }
            }
        }
    }
    // Moved last because the loop above still compares against samples.size().
    module.samples = std::move(samples);
    return true;
}
