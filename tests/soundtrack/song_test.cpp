// The soundtrack as the program carries it, built from assets/ the way the
// build does, checked for its shape, its key and how it sounds in libxmp.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/gdm/gdm_writer.h"
#include "tools/soundtrack/score.h"
#include "tools/soundtrack/song_build.h"
#include "tools/soundtrack/song_quality.h"

namespace {

// Returns an asset's whole content. A file that cannot be opened gives an empty string and no
// error here.
std::string Asset(const std::string& name)
{
    std::string here = __FILE__;
    // /work/tests/soundtrack/song_test.cpp gives /work. The last "/tests/" counts, so a checkout
    // that itself lies below a directory named tests still finds its assets.
    std::string root = here.substr(0, here.rfind("/tests/"));
    std::ifstream in(root + "/assets/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A song of another shape needs these two changed, and also the literal 14, 30 and 03:50 looked
// for in openmpt123's output.
constexpr int Channels = 14;
constexpr int Orders = 30;

class Soundtrack : public testing::Test {
protected:
    // Runs once for the whole suite, so the song is built and rendered a single time and the tests
    // only read the results.
    static void SetUpTestSuite()
    {
        module_ = new GdmModule;
        std::string error;
        ASSERT_TRUE(BuildSong(Asset("song.txt"), Asset("song_instruments.txt"), *module_, error)) << error;
        // The render and the players get these written bytes, not the module in memory, so the
        // checks cover the GDM writer too.
        bytes_ = new std::vector<uint8_t>(WriteGdm(*module_));
        song_ = new RenderedSong;
        ASSERT_TRUE(RenderSong(*bytes_, *song_, error)) << error;
        figures_ = new SongFigures(MeasureSong(*song_));
        std::printf("%s", FormatFigures(*song_, *figures_, false).c_str());
    }
    static void TearDownTestSuite()
    {
        delete module_;
        delete bytes_;
        delete song_;
        delete figures_;
    }
    // Static because googletest makes a new fixture object for each test.
    static GdmModule* module_;
    static std::vector<uint8_t>* bytes_;
    static RenderedSong* song_;
    static SongFigures* figures_;
};

// Null until setup fills them, so the deletes do nothing for whatever a failed setup never
// reached.
GdmModule* Soundtrack::module_ = nullptr;
std::vector<uint8_t>* Soundtrack::bytes_ = nullptr;
RenderedSong* Soundtrack::song_ = nullptr;
SongFigures* Soundtrack::figures_ = nullptr;

TEST_F(Soundtrack, HasThirtyOrdersAndFourteenChannels)
{
    EXPECT_EQ(module_->orders.size(), static_cast<size_t>(Orders));
    // Compares two truths: channels 0 to 13 must have a pan position, and those from 14 on must be
    // marked unused.
    for (int c = 0; c < GdmMaxChannels; ++c)
        EXPECT_EQ(module_->pan_map[c] == GdmUnusedChannel, c >= Channels) << "channel " << c;
    bool last_channel_used = false;
    for (const GdmPattern& pattern : module_->patterns)
        for (const auto& row : pattern.rows) {
            for (int c = Channels; c < GdmMaxChannels; ++c) EXPECT_EQ(row[c].sample, 0);
            // Without this a song that leaves its 14th channel empty would pass. Volume 0 counts
            // as content, hence >= 0 where the other fields need only be nonzero.
            const GdmCell& last = row[Channels - 1];
            last_channel_used |= last.note || last.sample || last.volume >= 0 || last.effect;
        }
    EXPECT_TRUE(last_channel_used);
    // A tick lasts 2.5 / 125 = 0.02 s, so 6 ticks make the 0.12 s row that the pace test measures.
    EXPECT_EQ(module_->tempo, 6);
    EXPECT_EQ(module_->bpm, 125);
    EXPECT_LT(bytes_->size(), 400u * 1024);
}

TEST_F(Soundtrack, LibxmpSeesFourteenChannelsAndThirtyOrders)
{
    EXPECT_EQ(song_->channels, Channels);
    EXPECT_EQ(song_->orders, Orders);
}

TEST_F(Soundtrack, OpenmptSeesFourteenChannelsAndThirtyOrders)
{
    std::string path = testing::TempDir() + "soundtrack_module.gdm";
    {
        // The inner block closes the stream, which flushes the module to disk before openmpt123
        // opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes_->data()), static_cast<std::streamsize>(bytes_->size()));
    }
    FILE* pipe = popen(("openmpt123 --info '" + path + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string info;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) info += buffer;
    // Waits for the player to end, so the file is removed only when nobody reads it any more, and
    // before the test can skip.
    int status = pclose(pipe);
    std::remove(path.c_str());
    // 127 is the shell's status for a command it cannot find.
    if (WEXITSTATUS(status) == 127) GTEST_SKIP() << "openmpt123 is not installed";
    // The newline ends the number, so 140 channels would not match.
    EXPECT_NE(info.find("Channels...: 14\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Orders.....: 30\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Duration...: 03:50"), std::string::npos) << info;
}

// Readers of the stored loop end differ by a sample (libxmp plays up to
// it, OpenMPT stops one short): every loop of the song ends its sample, is
// read by libxmp as written, and is long enough that one sample more or
// less moves its pitch by under a cent.
TEST_F(Soundtrack, LoopsReadAlikeWithinACent)
{
    xmp_context context = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(context, bytes_->data(), static_cast<long>(bytes_->size())), 0);
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    // Equal counts let one index serve both sample lists below.
    ASSERT_EQ(info.mod->smp, static_cast<int>(module_->samples.size()));
    int looped = 0;
    for (size_t i = 0; i < module_->samples.size(); ++i) {
        const GdmSample& s = module_->samples[i];
        const xmp_sample& read = info.mod->xxs[i];
        SCOPED_TRACE(s.name);
        EXPECT_EQ((read.flg & XMP_SAMPLE_LOOP) != 0, s.loop);
        if (!s.loop) continue;
        ++looped;
        EXPECT_EQ(s.loop_end, s.data.size());
        EXPECT_EQ(read.lps, static_cast<int>(s.loop_start));
        EXPECT_EQ(read.lpe, static_cast<int>(s.loop_end));
        // The limit falls between 1730 samples, just over a cent, and 1731, just under.
        const double length = s.loop_end - s.loop_start;
        EXPECT_LT(1200 * std::log2((length + 1) / length), 1.0) << length << " samples";
    }
    // info.mod points into the loaded module, so every read of it must come before this.
    xmp_release_module(context);
    xmp_free_context(context);
    EXPECT_GE(looped, 3) << "bass, pad and lead hold their notes";
}

// Every row lasts 0.12 s and the song plays all 30 patterns of 64 rows
// once before it wraps: about 3 min 50 s.
TEST_F(Soundtrack, PlaysEveryRowOnceAtAFixedPace)
{
    // Exactly 1920 rows. Fatal, because the pace below reads rows 0 and 64.
    ASSERT_EQ(song_->rows.size(), static_cast<size_t>(Orders * 64));
    for (size_t i = 0; i < song_->rows.size(); ++i) {
        // Entry 130, for example, must be order 2, row 2; a jump or a repeated row would shift all
        // that follow.
        EXPECT_EQ(song_->rows[i].order, static_cast<int>(i / 64));
        EXPECT_EQ(song_->rows[i].row, static_cast<int>(i % 64));
    }
    // Row 64 opens the second order, so this averages over the whole first pattern.
    double row_seconds = static_cast<double>(song_->rows[64].frame - song_->rows[0].frame) / RenderRate / 64;
    EXPECT_NEAR(row_seconds, 0.12, 0.0005);
    EXPECT_NEAR(figures_->seconds, 230.4, 0.5);
}

TEST_F(Soundtrack, IsLoudEnoughWithoutClipping)
{
    // 0 dBFS is full scale: the peak stays below about 0.97 of it, and the RMS between 0.1 and
    // 0.25.
    EXPECT_LT(figures_->peak_dbfs, -0.3);
    EXPECT_GT(figures_->rms_dbfs, -20);
    EXPECT_LT(figures_->rms_dbfs, -12);
}

TEST_F(Soundtrack, NeverFallsSilentForASecond)
{
    EXPECT_LE(figures_->longest_silence, 1.0) << "at " << figures_->silence_at << " s";
}

TEST_F(Soundtrack, UsesBothStereoSides)
{
    EXPECT_GT(figures_->left_rms_dbfs, -30);
    EXPECT_GT(figures_->right_rms_dbfs, -30);
    EXPECT_LT(std::abs(figures_->left_rms_dbfs - figures_->right_rms_dbfs), 3);
    // The level checks above would pass with the same signal on both sides; only this one needs a
    // difference between them.
    EXPECT_GT(figures_->side_to_mid_db, -25);  // not mono
}

TEST_F(Soundtrack, HitsEveryAccentRow)
{
    for (const AccentResult& a : figures_->accents)
        EXPECT_TRUE(a.onset) << "order " << a.accent.order << " row " << a.accent.row << " (" << a.accent.what
                             << "): rise " << a.rise_db << " dB";
}

// Every note of the score is in A minor: A B C D E F G.
TEST(SoundtrackScore, StaysInItsKey)
{
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore(Asset("song.txt"), score, error)) << error;
    // Indexed by semitones above C; the natural A minor scale has the same notes as C major.
    static constexpr bool InKey[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    int notes = 0;
    for (const ScorePattern& pattern : score.patterns)
        for (int r = 0; r < ScoreRows; ++r)
            for (size_t c = 0; c < score.channels.size(); ++c) {
                const ScoreCell& cell = pattern.rows[r][c];
                // Note 0 is an empty cell, and would make the index below negative.
                if (!cell.note) continue;
                ++notes;
                // Notes count from 1 at a C: A-4 is 1 + 48 + 9 = 58, and 57 % 12 = 9, the entry
                // for A.
                EXPECT_TRUE(InKey[(cell.note - 1) % 12])
                    << "pattern " << pattern.number << " row " << r << " channel " << c;
            }
    // Keeps the test from passing on a score with few or no notes.
    EXPECT_GT(notes, 1000);
}

}  // namespace
