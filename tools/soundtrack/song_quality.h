// Listening by numbers: plays the module once through with libxmp at
// 44.1 kHz stereo and measures what a listener (and the effects) would meet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int RenderRate = 44100;

struct RowStart {
    int order = 0;
    int row = 0;
    size_t frame = 0;  // index of the first stereo frame of the row
};

struct RenderedSong {
    std::vector<int16_t> audio;  // interleaved left, right
    std::vector<RowStart> rows;  // in playing order, one pass
    int channels = 0;  // as libxmp counts them
    int orders = 0;
    size_t Frames() const { return audio.size() / 2; }
};

// Plays the module from its first order until it wraps back to it.
bool RenderSong(const std::vector<uint8_t>& module, RenderedSong& song, std::string& error);

// A row the pictures react to, and why.
struct AccentRow {
    int order;
    int row;
    const char* what;
};

// The rows of the song where an effect expects a hit: the logo's jumps on
// every fourth row in orders 2-4, the tube's bright row 0 in orders 10-13,
// and the flash rows 4, 17, 40 and 53 in orders 14-16 and 21-29.
std::vector<AccentRow> AccentRows();

struct AccentResult {
    AccentRow accent;
    double seconds = 0;  // when the row starts
    double rise_db = 0;  // the strongest energy rise within the window
    double offset_ms = 0;  // where that rise is, from the row's start
    bool onset = false;
};

struct SongFigures {
    double seconds = 0;
    double peak_dbfs = 0;
    double rms_dbfs = 0;
    double longest_silence = 0;  // seconds below -60 dBFS on both sides, after the first second
    double silence_at = 0;  // where that silence starts
    double left_rms_dbfs = 0;
    double right_rms_dbfs = 0;
    double side_to_mid_db = 0;  // how much differs between the sides; very low means mono
    std::vector<AccentResult> accents;
    int accents_missed = 0;
};

constexpr double OnsetWindowMs = 30;  // an accent's onset must lie this close to its row
constexpr double OnsetRiseDb = 6;  // rise of band energy over the moment before that counts

SongFigures MeasureSong(const RenderedSong& song);

// The figures as lines of text, the missed accents listed.
std::string FormatFigures(const RenderedSong& song, const SongFigures& figures, bool all_accents);

// Each channel played alone through the song: its RMS level in dBFS, for
// judging the mix (libxmp mutes the others).
bool ChannelLevels(const std::vector<uint8_t>& module, std::vector<double>& levels, std::string& error);

// 16-bit PCM stereo WAV at RenderRate.
bool WriteWav(const std::string& path, const RenderedSong& song);
