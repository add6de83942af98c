/*
 * Reads the instrument list line by line. ParseInstruments trims each line, passes over blank and
 * # lines, takes off the leading keyword and hands the remainder to ParseLine, which works through
 * it from left to right. A message in what marks a line as bad; the first one ends the reading,
 * and the definitions before it stay in the output.
 */
#include "tools/soundtrack/instrument_list.h"

#include <cctype>
#include <charconv>

#include "tools/soundtrack/text_words.h"

namespace {

bool ParseLine(std::string_view rest, InstrumentDefinition& definition, std::string& what)
{
    std::string_view number = NextWord(rest);
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), definition.number);
    // from_chars stops at the first character that is no part of the number, so "12x" leaves end
    // short of the word's end and fails.
    if (ec != std::errc() || end != number.data() + number.size()) {
        what = "expected 'instrument NN \"name\" kind key=value ...'";
        return false;
    }
    if (rest.empty() || rest.front() != '"') {
        what = "instrument name must be quoted";
        return false;
    }
    // Starts at 1 to pass the opening quote. For "Kick" in quotes close is 5, and the name is the
    // 4 characters from index 1.
    size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) {
        what = "unterminated instrument name";
        return false;
    }
    definition.name = std::string(rest.substr(1, close - 1));
    if (definition.name.size() > 31) {
        what = "instrument name longer than 31 characters";
        return false;
    }
    rest = rest.substr(close + 1);
    definition.kind = std::string(NextWord(rest));
    if (definition.kind.empty()) {
        what = "instrument without a kind";
        return false;
    }
    while (!rest.empty()) {
        std::string_view setting = NextWord(rest);
        size_t equals = setting.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            what = "setting '" + std::string(setting) + "' is not key=value";
            return false;
        }
        // A copy, because strtod needs a terminating null and a string_view has none of its own.
        std::string value(setting.substr(equals + 1));
        char* value_end = nullptr;
        double number_value = std::strtod(value.c_str(), &value_end);
        // On an empty value strtod stops at the terminator too, so without the first test "key="
        // would pass as 0.
        if (value.empty() || *value_end != '\0') {
            what = "setting '" + std::string(setting) + "' has no number";
            return false;
        }
        definition.settings.emplace_back(std::string(setting.substr(0, equals)), number_value);
    }
    return true;
}

}  // namespace

bool ParseInstruments(std::string_view text, std::vector<InstrumentDefinition>& definitions, std::string& error)
{
    definitions.clear();
    int line_number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without a newline empties text, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        std::string_view rest = line;
        std::string what;
        InstrumentDefinition definition;
        definition.line = line_number;
        if (NextWord(rest) != "instrument") {
            // When ParseLine fails, && skips the number test and its message in what survives. The
            // test keeps instrument N at index N - 1.
            what = "expected 'instrument'";
        } else if (ParseLine(rest, definition, what) && definition.number != static_cast<int>(definitions.size()) + 1) {
            what = "instrument " + std::to_string(definition.number) + " where instrument " +
                std::to_string(definitions.size() + 1) + " belongs";
        }
        if (!what.empty()) {
            error = "line " + std::to_string(line_number) + ": " + what;
            return false;
        }
        definitions.push_back(std::move(definition));
    }
    if (definitions.empty()) {
        error = "no instruments";
        return false;
    }
    return true;
}
