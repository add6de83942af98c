#include <gtest/gtest.h>

#include <cmath>

#include "tools/soundtrack/song_quality.h"

namespace {

// A made-up rendering: two seconds of quiet noise-free hum with row starts
// every 0.12 s as order 14, and a burst wherever the test puts one.
RenderedSong Hum(double seconds = 10)
{
    RenderedSong song;
    size_t frames = static_cast<size_t>(seconds * RenderRate);
    song.audio.resize(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / RenderRate;
        int16_t v = static_cast<int16_t>(1500 * std::sin(2 * 3.14159265 * 220 * t));
        song.audio[2 * i] = v;
        song.audio[2 * i + 1] = static_cast<int16_t>(v / 2);
    }
    for (int r = 0; r < 64; ++r) song.rows.push_back({14, r, static_cast<size_t>(r * 0.12 * RenderRate)});
    return song;
}

void Burst(RenderedSong& song, double at_seconds)
{
    size_t start = static_cast<size_t>(at_seconds * RenderRate);
    for (size_t i = 0; i < 2000; ++i) {
        int16_t v = static_cast<int16_t>(((i * 7919) % 2001) * 12 - 12000);
        song.audio[2 * (start + i)] = v;
        song.audio[2 * (start + i) + 1] = v;
    }
}

const AccentResult& Accent(const SongFigures& f, int order, int row)
{
    for (const AccentResult& a : f.accents)
        if (a.accent.order == order && a.accent.row == row) return a;
    static AccentResult none;
    ADD_FAILURE() << "no accent at " << order << "/" << row;
    return none;
}

TEST(SongQuality, FindsAnOnsetOnlyNearItsRow)
{
    RenderedSong song = Hum();
    const double row4 = 4 * 0.12, row17 = 17 * 0.12, row40 = 40 * 0.12;
    Burst(song, row4 + 0.010);  // 10 ms late: counts
    Burst(song, row17 + 0.060);  // 60 ms late: too far
    Burst(song, row40 - 0.020);  // 20 ms early: counts
    SongFigures f = MeasureSong(song);
    EXPECT_TRUE(Accent(f, 14, 4).onset);
    EXPECT_NEAR(Accent(f, 14, 4).offset_ms, 10, 5);
    EXPECT_FALSE(Accent(f, 14, 17).onset);
    EXPECT_TRUE(Accent(f, 14, 40).onset);
    EXPECT_FALSE(Accent(f, 14, 53).onset);  // only the hum there
    // Rows of orders that never played are missed accents too.
    EXPECT_FALSE(Accent(f, 29, 53).onset);
    EXPECT_EQ(f.accents_missed, static_cast<int>(AccentRows().size()) - 2);
}

TEST(SongQuality, MeasuresLevelsSilenceAndSides)
{
    RenderedSong song = Hum();
    // 1.5 s of silence from 4 s, one full-scale sample at 6 s.
    for (size_t i = 4 * RenderRate; i < 5.5 * RenderRate; ++i) song.audio[2 * i] = song.audio[2 * i + 1] = 0;
    song.audio[2 * 6 * RenderRate] = song.audio[2 * 6 * RenderRate + 1] = -32768;
    SongFigures f = MeasureSong(song);
    EXPECT_NEAR(f.seconds, 10, 1e-9);
    EXPECT_NEAR(f.peak_dbfs, 0, 0.01);
    EXPECT_NEAR(f.longest_silence, 1.5, 0.01);
    EXPECT_NEAR(f.silence_at, 4, 0.01);
    // The left side carries the hum at twice the right's level: 6 dB apart.
    EXPECT_NEAR(f.left_rms_dbfs - f.right_rms_dbfs, 6.02, 0.05);
    EXPECT_NEAR(f.left_rms_dbfs, 20 * std::log10(1500 / 32768.0 / std::sqrt(2.0) * std::sqrt(8.5 / 10)), 0.1);
    // Side (L-R)/2 is a third of mid (L+R)/2.
    EXPECT_NEAR(f.side_to_mid_db, 20 * std::log10(1.0 / 3), 0.05);
}

TEST(SongQuality, IgnoresSilenceInTheFirstSecond)
{
    RenderedSong song = Hum(3);
    for (size_t i = 0; i < 0.9 * RenderRate; ++i) song.audio[2 * i] = song.audio[2 * i + 1] = 0;
    EXPECT_LT(MeasureSong(song).longest_silence, 0.01);
}

TEST(SongQuality, AccentTableFollowsThePictures)
{
    int logo = 0, tube = 0, flash = 0;
    for (const AccentRow& a : AccentRows()) {
        if (a.order >= 2 && a.order <= 4) {
            EXPECT_EQ(a.row % 4, 0);
            ++logo;
        } else if (a.order >= 10 && a.order <= 13) {
            EXPECT_EQ(a.row, 0);
            ++tube;
        } else {
            EXPECT_TRUE(a.row == 4 || a.row == 17 || a.row == 40 || a.row == 53);
            EXPECT_TRUE((a.order >= 14 && a.order <= 16) || (a.order >= 21 && a.order <= 29));
            ++flash;
        }
    }
    EXPECT_EQ(logo, 3 * 16);
    EXPECT_EQ(tube, 4);
    EXPECT_EQ(flash, 12 * 4);
}

}  // namespace
