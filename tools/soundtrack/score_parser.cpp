/*
 * Reads a song's text line by line into a Score and stops at the first fault, with the line number
 * in the message. ParseScore sends lines that start with a digit to Parser::Row and the rest to
 * Parser::Directive; Row cuts its line at the bars and hands the pieces to ParseScoreCell. The
 * open pattern is shared between lines: a pattern directive opens it, rows fill it, and the next
 * directive or the end of the text checks that it is full. Channels have to come before patterns,
 * while order lines may name patterns that follow later.
 */
#include "tools/soundtrack/score.h"

#include <cctype>
#include <charconv>

#include "tools/soundtrack/text_words.h"

namespace {

// Succeeds only when the whole text is one number: "12x" fails because from_chars stops before the
// x. Spaces, a plus sign, a 0x prefix and numbers too big for int fail as well.
bool ToInt(std::string_view s, int& value, int base = 10)
{
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    return ec == std::errc() && end == s.data() + s.size();
}

bool IsDots(std::string_view s)
{
    return !s.empty() && s.find_first_not_of('.') == std::string_view::npos;
}

bool ParseNote(std::string_view s, ScoreCell& cell)
{
    if (s == "...") return true;
    if (s == "^^^") {
        cell.cut = true;
        return true;
    }
    static constexpr std::string_view Letters = "CDEFGAB";
    static constexpr int Semitones[] = {0, 2, 4, 5, 7, 9, 11};
    if (s.size() != 3) return false;
    size_t letter = Letters.find(s[0]);
    if (letter == std::string_view::npos || (s[1] != '-' && s[1] != '#') || s[2] < '0' || s[2] > '7') return false;
    // E# passes and lands on F, 4 + 1 = 5. B# would reach 12, which belongs to the next octave.
    int semitone = Semitones[letter] + (s[1] == '#' ? 1 : 0);
    if (semitone == 12) return false;  // no B#
    // Notes count semitones from C-0 = 1, so A-4 becomes 1 + 12 * 4 + 9 = 58 and the highest, B-7,
    // becomes 96.
    cell.note = static_cast<uint8_t>(1 + 12 * (s[2] - '0') + semitone);
    return true;
}

bool ParseEffect(std::string_view s, ScoreCell& cell, std::string& error)
{
    if (s == "...") return true;
    // Tone, vibrato, tremolo, sample offset, volume and the fine extended
    // effects; speed and flow stay with the header so that the song always
    // runs through and wraps from its last order to the first.
    static constexpr std::string_view Allowed = "012345679AE";
    int data = 0;
    if (s.size() != 3 || Allowed.find(s[0]) == std::string_view::npos || !ToInt(s.substr(1), data, 16)) {
        error = "bad effect '" + std::string(s) + "'";
        return false;
    }
    if (s[0] == 'E') {
        static constexpr std::string_view Extended = "12ACD";
        // The digit after E picks the extended command and stays in the high half of the data: EC3
        // gives 0xC3. toupper lets 'Ec3' through as well.
        if (Extended.find(static_cast<char>(std::toupper(s[1]))) == std::string_view::npos) {
            error = "extended effect '" + std::string(s) + "' not in E1x E2x EAx ECx EDx";
            return false;
        }
    }
    if (s[0] == '0' && data == 0) {
        error = "arpeggio 000 does nothing; write '...'";
        return false;
    }
    cell.effect = s[0];
    cell.effect_data = static_cast<uint8_t>(data);
    return true;
}

}  // namespace

// The cell is reset first, so columns left blank keep ScoreCell's defaults. All words are split
// off before the first is judged, so a missing or surplus one is reported as a wrong layout and
// not as a bad value.
bool ParseScoreCell(std::string_view text, ScoreCell& cell, std::string& error)
{
    cell = ScoreCell{};
    std::string_view rest = text;
    std::string_view note = NextWord(rest);
    std::string_view instrument = NextWord(rest);
    std::string_view volume = NextWord(rest);
    std::string_view effect = NextWord(rest);
    if (effect.empty() || !rest.empty()) {
        error = "cell '" + std::string(Trim(text)) + "' is not 'note instrument volume effect'";
        return false;
    }
    if (!ParseNote(note, cell)) {
        error = "bad note '" + std::string(note) + "'";
        return false;
    }
    int value = 0;
    if (!IsDots(instrument)) {
        if (instrument.size() != 2 || !ToInt(instrument, value) || value < 1) {
            error = "bad instrument '" + std::string(instrument) + "'";
            return false;
        }
        cell.instrument = static_cast<uint8_t>(value);
    }
    if (!IsDots(volume)) {
        if (volume.size() != 2 || !ToInt(volume, value) || value < 0 || value > 64) {
            error = "bad volume '" + std::string(volume) + "' (00..64)";
            return false;
        }
        cell.volume = static_cast<int8_t>(value);
    }
    // A volume of 0 or more is taken to mean that one was written, which works only while
    // ScoreCell's blank volume is negative. Both columns must have been read by now.
    if (cell.cut && cell.volume >= 0) {
        error = "a cut '^^^' already sets the volume";
        return false;
    }
    if (cell.cut && cell.instrument != 0) {
        error = "a cut '^^^' takes no instrument";
        return false;
    }
    return ParseEffect(effect, cell, error);
}

namespace {

struct Parser {
    Score& score;
    std::string& error;
    int line_number = 0;
    // Points at an element of score.patterns, and growing that list could move it. Directive
    // therefore clears this through ClosePattern before it appends a pattern.
    ScorePattern* open = nullptr;

    bool Fail(const std::string& what)
    {
        error = "line " + std::to_string(line_number) + ": " + what;
        return false;
    }

    // Takes one word off rest, so successive calls read successive numbers. The value is stored
    // before its range is tested: 'speed 40' fails but leaves 40 behind.
    bool ReadInt(std::string_view& rest, int& value, int low, int high, const char* what)
    {
        std::string_view word = NextWord(rest);
        if (!ToInt(word, value) || value < low || value > high)
            return Fail(std::string(what) + " must be " + std::to_string(low) + ".." + std::to_string(high));
        return true;
    }

    bool ReadQuoted(std::string_view rest, std::string& value)
    {
        // The size test keeps a lone quote from serving as both the opening and the closing one.
        // An empty pair passes and gives an empty text.
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return Fail("expected a quoted text");
        value = std::string(rest.substr(1, rest.size() - 2));
        if (value.size() > 31) return Fail("text longer than 31 characters");
        return true;
    }

    // Runs before each directive and at the end of the text, so even a title line ends a pattern.
    // A wrong row count is reported at the line that closes the pattern, not at the row at fault.
    bool ClosePattern()
    {
        if (open && static_cast<int>(open->rows.size()) != ScoreRows)
            return Fail("pattern " + std::to_string(open->number) + " has " + std::to_string(open->rows.size()) +
                        " rows, not 64");
        open = nullptr;
        return true;
    }

    bool Row(std::string_view line)
    {
        if (!open) return Fail("row outside a pattern");
        if (score.channels.empty()) return Fail("rows before the channels");
        size_t bar = line.find('|');
        int row = 0;
        if (bar == std::string_view::npos || !ToInt(Trim(line.substr(0, bar)), row))
            return Fail("row line must start with 'NN |'");
        // Rows count up from 0 without gaps or repeats; '08' reads as 8. A row 64 in sequence gets
        // past this test and is caught by ClosePattern.
        if (row != static_cast<int>(open->rows.size()))
            return Fail("row " + std::to_string(row) + " where row " + std::to_string(open->rows.size()) + " belongs");
        std::string_view rest = line.substr(bar + 1);
        auto& cells = open->rows.emplace_back();
        size_t channel = 0;
        // Ends once only blanks remain, so a bar after the last cell is allowed: '00 | a | b |'
        // holds two cells.
        while (!Trim(rest).empty()) {
            size_t next = rest.find('|');
            std::string_view text = rest.substr(0, next);
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
            if (channel == score.channels.size())
                return Fail("more cells than the " + std::to_string(channel) + " channels");
            std::string cell_error;
            if (!ParseScoreCell(text, cells[channel], cell_error))
                return Fail("channel " + std::to_string(channel) + ": " + cell_error);
            ++channel;
        }
        if (channel != score.channels.size())
            return Fail(std::to_string(channel) + " cells for " + std::to_string(score.channels.size()) + " channels");
        return true;
    }

    bool Directive(std::string_view line)
    {
        std::string_view rest = line;
        std::string_view word = NextWord(rest);
        if (!ClosePattern()) return false;
        if (word == "title") return ReadQuoted(rest, score.title);
        if (word == "musician") return ReadQuoted(rest, score.musician);
        if (word == "speed") return ReadInt(rest, score.speed, 1, 31, "speed");
        if (word == "bpm") return ReadInt(rest, score.bpm, 32, 255, "bpm");
        if (word == "master") return ReadInt(rest, score.master_volume, 0, 64, "master");
        if (word == "channel") {
            int number = 0;
            int pan = 0;
            if (!ReadInt(rest, number, 0, ScoreMaxChannels - 1, "channel")) return false;
            if (number != static_cast<int>(score.channels.size()))
                return Fail("channels must be numbered 0, 1, 2, ... in order");
            // Rows are held to the channel count, so it may not change once a pattern exists.
            if (!score.patterns.empty()) return Fail("channels after the patterns");
            if (NextWord(rest) != "pan") return Fail("expected 'channel N pan P role'");
            if (!ReadInt(rest, pan, 0, 15, "pan")) return false;
            score.channels.push_back({static_cast<uint8_t>(pan), std::string(rest)});
            return true;
        }
        if (word == "order") {
            if (rest.empty()) return Fail("order line without patterns");
            // Entries are appended, so several order lines form one list. Their patterns may not
            // exist yet; Finish looks for them.
            while (!rest.empty()) {
                int number = 0;
                if (!ReadInt(rest, number, 0, 255, "order entry")) return false;
                score.orders.push_back(number);
            }
            return true;
        }
        if (word == "pattern") {
            int number = 0;
            if (!ReadInt(rest, number, 0, 255, "pattern number")) return false;
            if (number != static_cast<int>(score.patterns.size()))
                return Fail("pattern " + std::to_string(number) + " where pattern " +
                            std::to_string(score.patterns.size()) + " belongs");
            open = &score.patterns.emplace_back();
            open->number = number;
            open->name = std::string(rest);
            return true;
        }
        return Fail("unknown directive '" + std::string(word) + "'");
    }

    // Holds the checks that need the whole text: the last pattern has no directive after it to
    // close it, and only now are all patterns known. ReadInt has already ruled out negative order
    // entries.
    bool Finish()
    {
        if (!ClosePattern()) return false;
        if (score.channels.empty()) return Fail("no channels");
        if (score.patterns.empty()) return Fail("no patterns");
        if (score.orders.empty()) return Fail("no order list");
        for (int number : score.orders)
            if (number >= static_cast<int>(score.patterns.size()))
                return Fail("order list names pattern " + std::to_string(number) + ", which does not exist");
        return true;
    }
};

}  // namespace

bool ParseScore(std::string_view text, Score& score, std::string& error)
{
    score = Score{};
    Parser parser{score, error};
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines count too, so messages match the line an editor shows.
        ++parser.line_number;
        // Only a # that opens the line makes it a comment; sharps such as C#4 sit further in.
        if (line.empty() || line.front() == '#') continue;
        bool ok = std::isdigit(static_cast<unsigned char>(line.front())) ? parser.Row(line) : parser.Directive(line);
        if (!ok) return false;
    }
    return parser.Finish();
}
