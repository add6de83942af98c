// The song as written in assets/song.txt: a tracker score, one line per row
// and a cell per channel, read into plain records before it becomes a module.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int ScoreRows = 64;
constexpr int ScoreMaxChannels = 32;

// One cell: "C-4 01 48 A04". Absent fields are "...", "..", "..", "...".
struct ScoreCell {
    uint8_t note = 0;  // 0 none, else 1 + 12 * octave + semitone (C-0 is 1)
    bool cut = false;  // "^^^": silence the channel (volume 0)
    uint8_t instrument = 0;  // 0 none, else 1-based
    int8_t volume = -1;  // -1 none, else 0..64
    char effect = 0;  // 0 none, else the tracker letter ('0', '1', ..., 'A', 'E')
    uint8_t effect_data = 0;

    bool Empty() const { return note == 0 && !cut && instrument == 0 && volume < 0 && effect == 0; }
};

struct ScorePattern {
    int number = 0;
    std::string name;
    std::vector<std::array<ScoreCell, ScoreMaxChannels>> rows;  // ScoreRows rows
};

struct ScoreChannel {
    uint8_t pan = 8;  // 0 left, 8 centre, 15 right
    std::string role;
};

struct Score {
    std::string title;
    std::string musician;
    int speed = 6;  // ticks a row
    int bpm = 125;
    int master_volume = 64;
    std::vector<ScoreChannel> channels;
    std::vector<int> orders;  // pattern numbers
    std::vector<ScorePattern> patterns;  // indexed by number, no gaps
};

// Reads a score; on failure returns false with "line N: what" in error.
bool ParseScore(std::string_view text, Score& score, std::string& error);

// Reads one cell's text, e.g. "C#3 02 .. 401"; false if malformed.
bool ParseScoreCell(std::string_view text, ScoreCell& cell, std::string& error);
