// The instruments as written in assets/song_instruments.txt: a number, a
// name, the kind of voice that makes it and that voice's settings.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct InstrumentDefinition {
    int number = 0;  // 1-based, as the score's instrument column names it
    std::string name;
    std::string kind;  // kick, snare, hat, clap, tone, bell, riser
    std::vector<std::pair<std::string, double>> settings;  // as written, in order
    int line = 0;  // where it was written, for messages
};

// Reads lines "instrument NN "name" kind key=value ...". Numbers must run
// 1, 2, 3, ... in order. On failure returns false with "line N: what".
bool ParseInstruments(std::string_view text, std::vector<InstrumentDefinition>& definitions, std::string& error);
