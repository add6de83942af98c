#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tools/gdm/gdm_writer.h"
#include "tools/soundtrack/instrument_list.h"
#include "tools/soundtrack/song_quality.h"
#include "tools/soundtrack/synth.h"

namespace {

InstrumentDefinition Definition(const std::string& kind, std::vector<std::pair<std::string, double>> settings)
{
    InstrumentDefinition d;
    d.number = 1;
    d.name = "test " + kind;
    d.kind = kind;
    d.settings = std::move(settings);
    return d;
}

TEST(InstrumentList, ReadsNumberNameKindAndSettings)
{
    std::vector<InstrumentDefinition> list;
    std::string error;
    ASSERT_TRUE(
        ParseInstruments("# drums\n"
                         "instrument 01 \"big kick\" kick rate=16000 decay=0.2\n"
                         "\n"
                         "instrument 02 \"pad\"      tone voices=3 detune=-1.5e0\n",
                         list, error))
        << error;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "big kick");
    EXPECT_EQ(list[0].kind, "kick");
    EXPECT_EQ(list[0].line, 2);
    EXPECT_EQ(list[0].settings, (std::vector<std::pair<std::string, double>>{{"rate", 16000}, {"decay", 0.2}}));
    EXPECT_EQ(list[1].number, 2);
    EXPECT_DOUBLE_EQ(list[1].settings[1].second, -1.5);
}

TEST(InstrumentList, RejectsMalformedLines)
{
    const std::pair<const char*, const char*> cases[] = {
        {"instrument 02 \"a\" kick\n", "line 1: instrument 2 where instrument 1 belongs"},
        {"instrument 01 a kick\n", "must be quoted"},
        {"instrument 01 \"a kick\n", "unterminated"},
        {"instrument 01 \"a\"\n", "without a kind"},
        {"instrument 01 \"a\" kick rate\n", "not key=value"},
        {"instrument 01 \"a\" kick rate=fast\n", "has no number"},
        {"instrument 01 \"a\" kick rate=\n", "has no number"},
        {"sample 01 \"a\" kick\n", "expected 'instrument'"},
        {"# nothing\n", "no instruments"},
    };
    for (const auto& [text, fragment] : cases) {
        SCOPED_TRACE(text);
        std::vector<InstrumentDefinition> list;
        std::string error;
        EXPECT_FALSE(ParseInstruments(text, list, error));
        EXPECT_NE(error.find(fragment), std::string::npos) << error;
    }
}

TEST(Synth, RejectsUnknownKindsSettingsAndUnplayableResults)
{
    const std::pair<InstrumentDefinition, const char*> cases[] = {
        {Definition("flute", {}), "unknown kind 'flute'"},
        {Definition("kick", {{"pitch", 3}}), "'kick' has no setting 'pitch'"},
        {Definition("tone", {{"volume", 65}}), "volume must be 0..64"},
        {Definition("kick", {{"rate", 500}}), "no playable sample"},
        {Definition("tone", {{"period", 300}}), "no playable sample"},  // C-4 rate over 65535
    };
    for (const auto& [definition, fragment] : cases) {
        SCOPED_TRACE(fragment);
        GdmSample sample;
        std::string error;
        EXPECT_FALSE(SynthesiseInstrument(definition, sample, error));
        EXPECT_NE(error.find(fragment), std::string::npos) << error;
    }
}

// The loop must continue without a step: the jump from the loop's last
// sample back to its first is no bigger than the steps inside the loop.
TEST(Synth, LoopedTonesWrapWithoutASeam)
{
    const InstrumentDefinition cases[] = {
        Definition("tone",
                   {{"cycles", 2},
                    {"harmonics", 24},
                    {"cutoff_start", 14},
                    {"cutoff_end", 3},
                    {"decay", 0.09},
                    {"sustain", 0.65},
                    {"sub", 0.45}}),
        Definition("tone", {{"cycles", 128}, {"voices", 3}, {"attack", 0.35}, {"sustain", 0.9}}),
        Definition("tone", {{"cycles", 64}, {"voices", 5}, {"detune", 2}, {"even", 0.4}, {"fifth", 0.5}}),
    };
    for (const InstrumentDefinition& d : cases) {
        GdmSample s;
        std::string error;
        ASSERT_TRUE(SynthesiseInstrument(d, s, error)) << error;
        ASSERT_TRUE(s.loop);
        ASSERT_LT(s.loop_start, s.loop_end);
        // The loop ends the sample and is long enough that a reader one
        // sample off stays within half a cent.
        ASSERT_EQ(s.data.size(), s.loop_end);
        EXPECT_GE(s.loop_end - s.loop_start, ShortestLoop);
        EXPECT_LT(1200 * std::log2((s.loop_end - s.loop_start + 1.0) / (s.loop_end - s.loop_start)), 0.5);
        int largest_step = 0;
        for (uint32_t i = s.loop_start + 1; i < s.loop_end; ++i)
            largest_step = std::max(largest_step, std::abs(s.data[i] - s.data[i - 1]));
        EXPECT_LE(std::abs(s.data[s.loop_start] - s.data[s.loop_end - 1]), largest_step + 1);
        // Around the loop start the sound has settled: no step in level either.
        EXPECT_GT(largest_step, 0);
    }
}

TEST(Synth, OneShotsFillTheRangeAndEndInSilence)
{
    const InstrumentDefinition cases[] = {
        Definition("kick", {}),
        Definition("snare", {}),
        Definition("hat", {}),
        Definition("clap", {}),
        Definition("bell", {}),
        Definition("riser", {}),
        Definition("riser", {{"fall", 1}}),
        Definition("tone", {{"loop", 0}, {"sustain", 0}}),
    };
    for (const InstrumentDefinition& d : cases) {
        SCOPED_TRACE(d.kind);
        GdmSample s;
        std::string error;
        ASSERT_TRUE(SynthesiseInstrument(d, s, error)) << error;
        EXPECT_FALSE(s.loop);
        ASSERT_GT(s.data.size(), 100u);
        int low = 255, high = 0;
        for (uint8_t v : s.data) {
            low = std::min<int>(low, v);
            high = std::max<int>(high, v);
        }
        EXPECT_GE(std::max(high - 128, 128 - low), 120);  // scaled to the full 8 bits
        EXPECT_GE(low, 1);
        EXPECT_NEAR(s.data.back(), 128, 1);  // the tail fades out, no click
    }
}

TEST(Synth, IsTheSameOnEveryRun)
{
    GdmSample a, b;
    std::string error;
    ASSERT_TRUE(SynthesiseInstrument(Definition("snare", {}), a, error));
    ASSERT_TRUE(SynthesiseInstrument(Definition("snare", {}), b, error));
    EXPECT_EQ(a.data, b.data);
    GdmSample other_seed;
    ASSERT_TRUE(SynthesiseInstrument(Definition("snare", {{"seed", 9}}), other_seed, error));
    EXPECT_NE(a.data, other_seed.data);
}

// The tone's rate, its loop and the note encoding agree with libxmp: A-4 on
// a pure tone sounds at 440 Hz, A-3 at 220 Hz. libxmp turns the C-4 rate into
// a transpose and a finetune in 128ths of a semitone, rounded down, which
// leaves it 0.3 cents flat; a loop one sample long would be 7 cents flat.
TEST(Synth, ToneNotesSoundAtTheirPitchInLibxmp)
{
    GdmSample sine;
    std::string error;
    ASSERT_TRUE(SynthesiseInstrument(Definition("tone", {{"harmonics", 1}, {"cycles", 4}}), sine, error)) << error;
    for (int octave : {3, 4, 5}) {
        SCOPED_TRACE(octave);
        GdmModule module;
        module.pan_map[0] = GdmPanCentre;
        module.orders = {0};
        module.patterns.resize(1);
        module.patterns[0].rows[0][0] = GdmCell{static_cast<uint8_t>(1 + 12 * octave + 9), 1, 64};
        module.samples = {sine};
        ASSERT_EQ(CheckGdm(module), "");
        RenderedSong song;
        ASSERT_TRUE(RenderSong(WriteGdm(module), song, error)) << error;
        // Rising zero crossings over two seconds from the second second on,
        // each placed between its two samples.
        int crossings = 0;
        double first = 0, last = 0;
        for (size_t i = RenderRate + 1; i < 3u * RenderRate; ++i) {
            double before = song.audio[2 * (i - 1)], after = song.audio[2 * i];
            if (before < 0 && after >= 0) {
                last = static_cast<double>(i - 1) + before / (before - after);
                if (crossings++ == 0) first = last;
            }
        }
        ASSERT_GT(crossings, 100);
        double hz = (crossings - 1) * RenderRate / (last - first);
        double expected = 440.0 * std::pow(2.0, octave - 4);
        EXPECT_NEAR(1200 * std::log2(hz / expected), 0, 2);
    }
}

}  // namespace
