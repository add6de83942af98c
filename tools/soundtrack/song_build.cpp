/*
 * Runs the steps from two texts to a finished module and puts the stage's name in front of a
 * failure's message. BuildSong parses the score, then the instruments, synthesises one sample per
 * definition, joins them through BuildModule and has CheckGdm inspect the result.
 * BuildSongFromFiles adds the file reading and produces bytes only once that check has passed.
 */
#include "tools/soundtrack/song_build.h"

#include <fstream>
#include <sstream>

#include "tools/soundtrack/instrument_list.h"
#include "tools/soundtrack/score.h"
#include "tools/soundtrack/song_module.h"
#include "tools/soundtrack/synth.h"

namespace {

bool ReadText(const std::string& path, std::string& text, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

bool BuildSong(std::string_view score_text, std::string_view instrument_text, GdmModule& module, std::string& error)
{
    Score score;
    if (!ParseScore(score_text, score, error)) {
        error = "score: " + error;
        return false;
    }
    std::vector<InstrumentDefinition> definitions;
    if (!ParseInstruments(instrument_text, definitions, error)) {
        error = "instruments: " + error;
        return false;
    }
    // Samples keep the definitions' order, and their number is the limit BuildModule sets on
    // instrument numbers.
    std::vector<GdmSample> samples(definitions.size());
    for (size_t i = 0; i < definitions.size(); ++i) {
        if (!SynthesiseInstrument(definitions[i], samples[i], error)) {
            error = "instruments: " + error;
            return false;
        }
    }
    if (!BuildModule(score, std::move(samples), module, error)) {
        error = "score: " + error;
        return false;
    }
    std::string problem = CheckGdm(module);
    if (!problem.empty()) {
        error = "module: " + problem;
        return false;
    }
    return true;
}

bool BuildSongFromFiles(const std::string& score_path, const std::string& instrument_path, std::vector<uint8_t>& bytes,
                        std::string& error)
{
    std::string score_text;
    std::string instrument_text;
    if (!ReadText(score_path, score_text, error) || !ReadText(instrument_path, instrument_text, error)) return false;
    GdmModule module;
    if (!BuildSong(score_text, instrument_text, module, error)) return false;
    bytes = WriteGdm(module);
    return true;
}
