/*
 * Plays a module through libxmp into memory and derives levels, balance, silence and hit timing
 * from the samples. Render does the playing for both RenderSong and ChannelLevels and notes the
 * stereo frame at which each row starts. MeasureSong combines those row starts with BandEnergies
 * and RiseAt to test whether a hit lands near the rows that AccentRows lists, so that list must
 * follow changes to the song's orders. FormatFigures and WriteWav only turn finished results into
 * text and a sound file.
 */
#include "tools/soundtrack/song_quality.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace {

// Takes an amplitude ratio: 0.5 gives about -6 dB. Zero maps to -200, which keeps minus infinity
// out of later sums and comparisons.
double Db(double ratio)
{
    return ratio > 0 ? 20 * std::log10(ratio) : -200;
}

// Band energies of the mono mix in short hops, for the onset test.
constexpr int Hop = 110;  // 2.5 ms
constexpr int Bands = 3;

std::vector<std::array<double, Bands>> BandEnergies(const RenderedSong& song)
{
    // Coefficient of a one-pole low-pass: about 0.028 for 200 Hz and 0.348 for 3000 Hz.
    auto corner = [](double hz) { return 1 - std::exp(-2 * std::numbers::pi * hz / RenderRate); };
    const double low_a = corner(200);
    const double high_a = corner(3000);
    double low1 = 0, low2 = 0, mid_low = 0;
    // The extra entry takes the last, partly filled hop, so i / Hop stays in range.
    std::vector<std::array<double, Bands>> energy(song.Frames() / Hop + 1);
    for (size_t i = 0; i < song.Frames(); ++i) {
        double x = (song.audio[2 * i] + song.audio[2 * i + 1]) / 65536.0;
        low1 += low_a * (x - low1);
        low2 += low_a * (low1 - low2);
        mid_low += high_a * (x - mid_low);
        // The three bands add up to x again: the twice filtered lows, what lies between the two
        // filters, and the rest.
        double bands[Bands] = {low2, mid_low - low2, x - mid_low};
        for (int b = 0; b < Bands; ++b) energy[i / Hop][b] += bands[b] * bands[b];
    }
    return energy;
}

// The rise of the band energy in the 10 ms from hop h over the 20 ms that
// end 10 ms before it, the largest over the bands.
double RiseAt(const std::vector<std::array<double, Bands>>& energy, long h)
{
    constexpr long Now = 4, Gap = 4, Before = 8;
    // Near either end of the song a window would leave the array, and 0 dB stands for no rise
    // there. For h = 100 the hops 100 to 103 are compared with 88 to 95, while 96 to 99 count for
    // neither.
    if (h - Gap - Before < 0 || h + Now > static_cast<long>(energy.size())) return 0;
    double best = -200;
    for (int b = 0; b < Bands; ++b) {
        double now = 0, before = 0;
        for (long k = 0; k < Now; ++k) now += energy[h + k][b];
        for (long k = 0; k < Before; ++k) before += energy[h - Gap - Before + k][b];
        now /= Now;
        before /= Before;
        double floor = 1e-9 * Hop;  // about -90 dBFS: silence before is no reference
        best = std::max(best, 10 * std::log10(std::max(now, floor) / std::max(before, floor)));
    }
    return best;
}

}  // namespace

namespace {

// Plays one pass; with solo >= 0 only that channel sounds.
bool Render(const std::vector<uint8_t>& module, int solo, RenderedSong& song, std::string& error)
{
    song = RenderedSong{};
    xmp_context context = xmp_create_context();
    // Each early way out undoes just what has been set up: after a failed load only the context is
    // freed, later the module is released first.
    if (xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size())) != 0) {
        xmp_free_context(context);
        error = "libxmp cannot load the module";
        return false;
    }
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    song.channels = info.mod->chn;
    song.orders = info.mod->len;
    if (xmp_start_player(context, RenderRate, 0) != 0) {
        xmp_release_module(context);
        xmp_free_context(context);
        error = "libxmp cannot start playing";
        return false;
    }
    // libxmp mutes channels only while the player is running, so this has to follow
    // xmp_start_player.
    if (solo >= 0)
        for (int c = 0; c < song.channels; ++c) xmp_channel_mute(context, c, c == solo ? 0 : 1);
    // A pass is at most an hour; a module that never wraps is a fault too.
    const size_t limit = static_cast<size_t>(RenderRate) * 3600;
    bool wrapped = false;
    while (song.Frames() < limit) {
        if (xmp_play_frame(context) != 0) break;
        xmp_frame_info frame;
        xmp_get_frame_info(context, &frame);
        // Tested before the audio is kept, so the first block of the second pass is left out.
        if (frame.loop_count > 0) {
            wrapped = true;
            break;
        }
        // Tick 0 opens a row. Its audio has not been appended yet, so Frames() is the index where
        // the row starts.
        if (frame.frame == 0) song.rows.push_back({frame.pos, frame.row, song.Frames()});
        auto* pcm = static_cast<const int16_t*>(frame.buffer);
        // buffer_size counts bytes, and a 16-bit value takes two.
        song.audio.insert(song.audio.end(), pcm, pcm + frame.buffer_size / 2);
    }
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    if (!wrapped) {
        error = "the song did not wrap back to its start";
        return false;
    }
    return true;
}

}  // namespace

bool RenderSong(const std::vector<uint8_t>& module, RenderedSong& song, std::string& error)
{
    return Render(module, -1, song, error);
}

bool ChannelLevels(const std::vector<uint8_t>& module, std::vector<double>& levels, std::string& error)
{
    RenderedSong song;
    // This full rendering only supplies the channel count; each channel then costs another pass
    // that overwrites song.
    if (!Render(module, -1, song, error)) return false;
    levels.clear();
    for (int c = 0; c < song.channels; ++c) {
        if (!Render(module, c, song, error)) return false;
        double sum = 0;
        for (int16_t v : song.audio) sum += (v / 32768.0) * (v / 32768.0);
        levels.push_back(Db(std::sqrt(sum / std::max<size_t>(song.audio.size(), 1))));
    }
    return true;
}

// Gives 100 rows: 3 * 16 for the logo, 4 for the tube and 12 * 4 for the flash.
std::vector<AccentRow> AccentRows()
{
    std::vector<AccentRow> rows;
    for (int order = 2; order <= 4; ++order)
        for (int row = 0; row < 64; row += 4) rows.push_back({order, row, "logo jump"});
    for (int order = 10; order <= 13; ++order) rows.push_back({order, 0, "tube bright"});
    for (int order = 14; order <= 29; ++order) {
        if (order >= 17 && order <= 20) continue;
        for (int row : {4, 17, 40, 53}) rows.push_back({order, row, "flash"});
    }
    return rows;
}

SongFigures MeasureSong(const RenderedSong& song)
{
    SongFigures f;
    const size_t frames = song.Frames();
    f.seconds = static_cast<double>(frames) / RenderRate;
    int peak = 0;
    double sum = 0, left = 0, right = 0, side = 0, mid = 0;
    size_t quiet_run = 0, quiet_start = 0;
    size_t longest = 0, longest_start = 0;
    // 33 / 32768 is just above 0.001, so values up to 32 count as silent.
    const int Silence = 33;  // -60 dBFS
    for (size_t i = 0; i < frames; ++i) {
        int l = song.audio[2 * i], r = song.audio[2 * i + 1];
        peak = std::max({peak, std::abs(l), std::abs(r)});
        double lf = l / 32768.0, rf = r / 32768.0;
        left += lf * lf;
        right += rf * rf;
        mid += 0.25 * (lf + rf) * (lf + rf);
        side += 0.25 * (lf - rf) * (lf - rf);
        if (i >= static_cast<size_t>(RenderRate) && std::abs(l) < Silence && std::abs(r) < Silence) {
            // A run remembers where it began, and the strict comparison below keeps the earliest
            // of equally long runs.
            if (quiet_run++ == 0) quiet_start = i;
            if (quiet_run > longest) {
                longest = quiet_run;
                longest_start = quiet_start;
            }
        } else {
            quiet_run = 0;
        }
    }
    sum = left + right;
    const double n = std::max<size_t>(frames, 1);
    f.peak_dbfs = Db(peak / 32768.0);
    f.rms_dbfs = Db(std::sqrt(sum / (2 * n)));
    f.left_rms_dbfs = Db(std::sqrt(left / n));
    f.right_rms_dbfs = Db(std::sqrt(right / n));
    // The floors avoid a division by zero and the logarithm of zero: identical sides leave no side
    // energy, while sound on one side alone gives 0 dB.
    f.side_to_mid_db = 10 * std::log10(std::max(side, 1e-12) / std::max(mid, 1e-12));
    f.longest_silence = static_cast<double>(longest) / RenderRate;
    f.silence_at = static_cast<double>(longest_start) / RenderRate;

    const auto energy = BandEnergies(song);
    // 30 ms are 1323 frames, or 12.03 hops, rounded to 12 each way.
    const long window = std::lround(OnsetWindowMs / 1000 * RenderRate / Hop);
    for (const AccentRow& accent : AccentRows()) {
        AccentResult result{accent};
        auto row = std::find_if(song.rows.begin(), song.rows.end(),
                                [&](const RowStart& r) { return r.order == accent.order && r.row == accent.row; });
        // An accent whose row was not played keeps a rise of 0 and no onset, so it counts as
        // missed.
        if (row != song.rows.end()) {
            result.seconds = static_cast<double>(row->frame) / RenderRate;
            long centre = static_cast<long>(row->frame / Hop);
            result.rise_db = -200;
            for (long h = centre - window; h <= centre + window; ++h) {
                double rise = RiseAt(energy, h);
                if (rise > result.rise_db) {
                    result.rise_db = rise;
                    // Measured from the row's exact frame, not its hop: a row at frame 1000 lies
                    // in hop 9, which starts at 990, so a rise in that hop reads -0.2 ms.
                    result.offset_ms =
                        (static_cast<double>(h * Hop) - static_cast<double>(row->frame)) * 1000 / RenderRate;
                }
            }
            result.onset = result.rise_db >= OnsetRiseDb;
        }
        if (!result.onset) ++f.accents_missed;
        f.accents.push_back(result);
    }
    return f;
}

std::string FormatFigures(const RenderedSong& song, const SongFigures& f, bool all_accents)
{
    std::string text;
    char line[200];
    // The values go to snprintf as they are, so each type must match its format; a piece longer
    // than 199 characters is cut.
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        text += line;
    };
    add("channels        %d\n", song.channels);
    add("orders          %d\n", song.orders);
    // 125.5 s prints as 125.50 s (2:05.50).
    add("duration        %.2f s (%d:%05.2f)\n", f.seconds, static_cast<int>(f.seconds) / 60,
        std::fmod(f.seconds, 60.0));
    add("peak            %.2f dBFS\n", f.peak_dbfs);
    add("rms             %.2f dBFS\n", f.rms_dbfs);
    add("longest silence %.3f s at %.2f s (below -60 dBFS, after the first second)\n", f.longest_silence, f.silence_at);
    add("left rms        %.2f dBFS\n", f.left_rms_dbfs);
    add("right rms       %.2f dBFS\n", f.right_rms_dbfs);
    add("balance         %.2f dB (left - right)\n", f.left_rms_dbfs - f.right_rms_dbfs);
    add("side / mid      %.2f dB\n", f.side_to_mid_db);
    double weakest = 200;
    for (const AccentResult& a : f.accents) weakest = std::min(weakest, a.rise_db);
    add("accents         %zu rows, %d without an onset within %.0f ms (rise >= %.0f dB); "
        "weakest rise %.1f dB\n",
        f.accents.size(), f.accents_missed, OnsetWindowMs, OnsetRiseDb, weakest);
    for (const AccentResult& a : f.accents) {
        if (!all_accents && a.onset) continue;
        add("  order %2d row %2d %-11s at %7.3f s: %s, rise %5.1f dB at %+6.1f ms\n", a.accent.order, a.accent.row,
            a.accent.what, a.seconds, a.onset ? "onset" : "NO ONSET", a.rise_db, a.offset_ms);
    }
    return text;
}

bool WriteWav(const std::string& path, const RenderedSong& song)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Writes the low byte first on any machine, as WAV requires.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    const uint32_t bytes = static_cast<uint32_t>(song.audio.size() * 2);
    out.write("RIFF", 4);
    // Counts everything after the first 8 bytes: one second has 176400 bytes of audio, so this
    // field holds 176436.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(RenderRate);
    u32(RenderRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (int16_t v : song.audio) u16(static_cast<uint16_t>(v));
    return static_cast<bool>(out);
}
