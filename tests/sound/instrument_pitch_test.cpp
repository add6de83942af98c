// The song's own pitched instruments, each played alone through the kit at
// the lowest and the highest note the score gives it, must sound at the
// score's equal-tempered pitch (C-4 = 261.626 Hz) within 2 cents. The pitch
// is the peak of the mix's windowed Fourier transform nearest the note,
// found on a fine grid and refined, so that a detuned voice of a chorus
// (a few cents off by design) is never taken for the note itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/kit.h"
#include "sound/sound_test_support.h"
#include "tools/gdm/gdm_writer.h"
#include "tools/soundtrack/instrument_list.h"
#include "tools/soundtrack/song_build.h"

namespace {

constexpr double MiddleCHz = 261.6255653;
constexpr int MiddleCNote = 49;  // C-4 in the writer's numbering
constexpr double PitchToleranceCents = 2;
constexpr double HeldSeconds = 4;  // analysed of a looped note, once it sits in its loop

std::string Asset(const std::string& name)
{
    std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.rfind("/tests/")) + "/assets/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double ScoreHz(int note)
{
    return MiddleCHz * std::pow(2.0, (note - MiddleCNote) / 12.0);
}

double Cents(double hz, double reference)
{
    return 1200 * std::log2(hz / reference);
}

// |DTFT| of the Hann-windowed signal at hz.
double Magnitude(const std::vector<double>& x, const std::vector<double>& window, double hz, int rate)
{
    const double step = 2 * std::numbers::pi * hz / rate;
    // The phase advances by a rotation, renormalised now and then.
    double c = 1, s = 0, re = 0, im = 0;
    const double cs = std::cos(step), sn = std::sin(step);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = x[i] * window[i];
        re += v * c;
        im -= v * s;
        const double nc = c * cs - s * sn;
        s = s * cs + c * sn;
        c = nc;
        if ((i & 1023) == 1023) {
            const double r = std::hypot(c, s);
            c /= r;
            s /= r;
        }
    }
    return std::hypot(re, im);
}

// The frequency of the spectral peak nearest expectedHz within a quarter
// tone, among the peaks at least a tenth as strong as the strongest there.
double PeakNear(const std::vector<double>& x, int rate, double expectedHz)
{
    std::vector<double> window(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (x.size() - 1));
    }
    constexpr double Span = 50, Step = 0.5;  // cents
    std::vector<double> cents, level;
    for (double c = -Span; c <= Span; c += Step) {
        cents.push_back(c);
        level.push_back(Magnitude(x, window, expectedHz * std::pow(2.0, c / 1200), rate));
    }
    const double strongest = *std::max_element(level.begin(), level.end());
    double best = Span * 2;
    for (std::size_t i = 1; i + 1 < level.size(); ++i) {
        if (level[i] >= level[i - 1] && level[i] > level[i + 1] && level[i] >= strongest / 10 &&
            std::abs(cents[i]) < std::abs(best)) {
            best = cents[i];
        }
    }
    // Golden-section search of the peak inside its grid step.
    double lo = best - Step, hi = best + Step;
    auto at = [&](double c) { return Magnitude(x, window, expectedHz * std::pow(2.0, c / 1200), rate); };
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double fa = at(a), fb = at(b);
    while (hi - lo > 0.005) {
        if (fa > fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - g * (hi - lo);
            fa = at(a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + g * (hi - lo);
            fb = at(b);
        }
    }
    return expectedHz * std::pow(2.0, (lo + hi) / 2 / 1200);
}

struct PitchedInstrument {
    std::string name;
    GdmSample sample;
    int lowest = 255, highest = 0;  // notes the score plays on it
};

// The song's tones and bells with the range of notes the score gives each.
std::vector<PitchedInstrument> SongPitchedInstruments()
{
    GdmModule song;
    std::string error;
    EXPECT_TRUE(BuildSong(Asset("song.txt"), Asset("song_instruments.txt"), song, error)) << error;
    std::vector<InstrumentDefinition> definitions;
    EXPECT_TRUE(ParseInstruments(Asset("song_instruments.txt"), definitions, error)) << error;
    std::vector<PitchedInstrument> all(song.samples.size());
    for (std::size_t i = 0; i < song.samples.size(); ++i) {
        all[i].name = song.samples[i].name;
        all[i].sample = song.samples[i];
    }
    for (const GdmPattern& pattern : song.patterns) {
        // A note without a sample plays the channel's last one; patterns in
        // this score always name it with the note.
        for (const auto& row : pattern.rows) {
            for (const GdmCell& cell : row) {
                if (cell.note != 0 && cell.sample != 0) {
                    PitchedInstrument& p = all[cell.sample - 1u];
                    p.lowest = std::min<int>(p.lowest, cell.note);
                    p.highest = std::max<int>(p.highest, cell.note);
                }
            }
        }
    }
    std::vector<PitchedInstrument> pitched;
    for (std::size_t i = 0; i < definitions.size() && i < all.size(); ++i) {
        if ((definitions[i].kind == "tone" || definitions[i].kind == "bell") && all[i].highest > 0) {
            pitched.push_back(all[i]);
        }
    }
    return pitched;
}

// One channel playing note on the sample from row 0 on.
std::vector<std::uint8_t> NoteModule(const GdmSample& sample, int note)
{
    GdmModule module;
    module.pan_map[0] = GdmPanCentre;
    module.orders = {0};
    module.patterns.resize(1);
    module.patterns[0].rows[0][0] = GdmCell{static_cast<std::uint8_t>(note), 1, 64};
    module.samples = {sample};
    EXPECT_EQ(CheckGdm(module), "");
    return WriteGdm(module);
}

// The left channel of the kit's mix of the module, from `from` seconds for
// `seconds` seconds, at the kit's rate (or the recording's, when rate is not 0).
std::vector<double> KitMixOf(const std::vector<std::uint8_t>& bytes, int rate, double from, double seconds,
                             int& mixRate)
{
    const std::string dir = MakeTestDirectory();
    WriteBytes(dir + "gus.mse", GoodDriverFile());
    WriteBytes(dir + "note.gdm", bytes);
    KitMixForRecording(rate);
    std::uint16_t base = 0xFFFF;
    std::uint8_t irq = 255, dma = 255;
    EXPECT_EQ(KitStart(dir + "gus.mse", 0, 45, 4096, base, irq, dma), 0);
    InputFile file;
    EXPECT_TRUE(file.Open(dir + "note.gdm"));
    std::uint16_t flags = 0;
    std::uint8_t header[KitModuleHeaderBytes];
    EXPECT_EQ(KitLoadModule(file, 0, flags, header), 0);
    KitStartOutput(1, 0);
    KitStartMusic();
    mixRate = KitMixRate();
    const auto skip = static_cast<std::size_t>(from * mixRate);
    const auto keep = static_cast<std::size_t>(seconds * mixRate);
    std::vector<std::int16_t> stereo(2 * (skip + keep));
    for (std::size_t at = 0; at < skip + keep; at += 1024) {
        KitMix(stereo.data() + 2 * at, static_cast<int>(std::min<std::size_t>(1024, skip + keep - at)));
    }
    KitRelease();
    KitMixForRecording(0);
    std::vector<double> left(keep);
    for (std::size_t i = 0; i < keep; ++i) left[i] = stereo[2 * (skip + i)];
    return left;
}

TEST(InstrumentPitch, EveryPitchedInstrumentSoundsAtTheScoresPitch)
{
    const std::vector<PitchedInstrument> instruments = SongPitchedInstruments();
    ASSERT_GE(instruments.size(), 6u) << "bass, pad, lead, pluck, bell, stab";
    for (const PitchedInstrument& instrument : instruments) {
        for (int note : {instrument.lowest, instrument.highest}) {
            // The sample plays at its C-4 rate times the note's ratio to C-4.
            const double speed = instrument.sample.c4_rate * std::pow(2.0, (note - MiddleCNote) / 12.0);
            double from = 0.02, seconds = HeldSeconds;
            if (instrument.sample.loop) {
                from = instrument.sample.loop_start / speed + 0.05;
            } else {
                seconds = instrument.sample.data.size() / speed - from;
            }
            // Both ways the kit mixes: for the device (44.1 kHz here) and for
            // a recording (48 kHz, full interpolation).
            for (int recordingRate : {0, 48000}) {
                SCOPED_TRACE(instrument.name + " note " + std::to_string(note) + " at " +
                             (recordingRate ? "the recording's rate" : "the device's rate"));
                int mixRate = 0;
                const std::vector<double> mix =
                    KitMixOf(NoteModule(instrument.sample, note), recordingRate, from, seconds, mixRate);
                const double expected = ScoreHz(note);
                const double cents = Cents(PeakNear(mix, mixRate, expected), expected);
                std::printf("%-6s note %2d (%8.3f Hz) at %d Hz: %+6.2f cents\n", instrument.name.c_str(), note,
                            expected, mixRate, cents);
                EXPECT_NEAR(cents, 0, PitchToleranceCents);
            }
        }
    }
}

}  // namespace
