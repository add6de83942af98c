/*
 * Checks how the text form of a song is read, first single cells and then whole scores. The cell
 * tests compare the parsed fields or look for a fragment of the error text. The score tests start
 * from SmallScore, which parses without error, and change one piece of it with Replace, so that
 * the expected error has a single cause. The line numbers in those errors count from 1 and follow
 * the layout of SmallScore, so adding a header line there shifts them.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/soundtrack/score.h"

namespace {

// A note is 1 plus 12 times the octave plus the semitone, and 0 means no note. A missing volume is
// -1, because 0 is a volume that can be written. A missing effect is the number 0, which differs
// from the character '0' of effect 037.
struct GoodCell {
    const char* text;
    int note;
    bool cut;
    int instrument;
    int volume;
    char effect;
    int effect_data;
};

TEST(ScoreCell, ReadsEveryField)
{
    // A-4 is worked out as 1 + 4 * 12 + 9 = 58. The last case shows that extra spaces around and
    // between the fields do no harm.
    const GoodCell cases[] = {
        {"... .. .. ...", 0, false, 0, -1, 0, 0},
        {"C-0 01 00 ...", 1, false, 1, 0, 0, 0},
        {"C-4 07 48 401", 1 + 48, false, 7, 48, '4', 0x01},
        {"C#3 .. .. A0F", 1 + 36 + 1, false, 0, -1, 'A', 0x0F},
        {"B-7 15 64 037", 1 + 84 + 11, false, 15, 64, '0', 0x37},
        {"^^^ .. .. ...", 0, true, 0, -1, 0, 0},
        {"  A-4   02 30  EC3 ", 1 + 48 + 9, false, 2, 30, 'E', 0xC3},
    };
    for (const GoodCell& c : cases) {
        SCOPED_TRACE(c.text);
        ScoreCell cell;
        std::string error;
        ASSERT_TRUE(ParseScoreCell(c.text, cell, error)) << error;
        EXPECT_EQ(cell.note, c.note);
        EXPECT_EQ(cell.cut, c.cut);
        EXPECT_EQ(cell.instrument, c.instrument);
        EXPECT_EQ(cell.volume, c.volume);
        EXPECT_EQ(cell.effect, c.effect);
        EXPECT_EQ(cell.effect_data, c.effect_data);
    }
}

TEST(ScoreCell, RejectsWhatNoPlayerWouldReadTheSame)
{
    // Several cases sit just past a limit: octave 8 after B-7, and volume 65 after 64. A cut must
    // stand alone, so a volume or an instrument beside it is refused. The last two cases have one
    // field too few and one too many.
    const std::pair<const char*, const char*> cases[] = {
        {"H-4 01 .. ...", "bad note"},
        {"C-8 01 .. ...", "bad note"},
        {"B#3 01 .. ...", "bad note"},
        {"C4 01 .. ...", "bad note"},
        {"C-4 00 .. ...", "bad instrument"},
        {"C-4 1 .. ...", "bad instrument"},
        {"C-4 01 65 ...", "bad volume"},
        {"C-4 01 -1 ...", "bad volume"},
        {"C-4 01 .. B01", "bad effect"},  // position jumps would cut the song short
        {"C-4 01 .. F03", "bad effect"},  // so would speed changes
        {"C-4 01 .. D00", "bad effect"},
        {"C-4 01 .. E61", "extended effect"},
        {"C-4 01 .. 4G1", "bad effect"},
        {"C-4 01 .. 000", "arpeggio 000"},
        {"^^^ .. 20 ...", "cut"},
        {"^^^ 01 .. ...", "cut"},
        {"C-4 01 ..", "not 'note instrument volume effect'"},
        {"C-4 01 .. ... 12", "not 'note instrument volume effect'"},
    };
    for (const auto& [text, fragment] : cases) {
        SCOPED_TRACE(text);
        ScoreCell cell;
        std::string error;
        EXPECT_FALSE(ParseScoreCell(text, cell, error));
        EXPECT_NE(error.find(fragment), std::string::npos) << error;
    }
}

// A two-channel score with two patterns; a test replaces one line of it.
std::string SmallScore(int rows_in_second = 64)
{
    std::string text =
        "# comment\n"
        "title \"test\"\n"
        "musician \"us\"\n"
        "speed 6\n"
        "bpm 125\n"
        "master 60\n"
        "channel 0 pan 3 left thing\n"
        "channel 1 pan 12 right thing\n"
        "order 0 1 0\n"
        "pattern 0 first\n";
    // Only row 0 of the left channel has a note; the right channel stays empty, which the reading
    // test checks.
    for (int r = 0; r < 64; ++r) {
        char line[80];
        std::snprintf(line, sizeof line, "%02d | %s | ... .. .. ... |\n", r,
                      r == 0 ? "A-4 01 40 ..." : "... .. .. ...");
        text += line;
    }
    text += "\npattern 1 second\n";
    // With 63 rows the last one, which holds the cut, is left out and the pattern is one row
    // short.
    for (int r = 0; r < rows_in_second; ++r) {
        char line[80];
        std::snprintf(line, sizeof line, "%02d | ... .. .. ... | %s |\n", r,
                      r == 63 ? "^^^ .. .. ..." : "... .. .. ...");
        text += line;
    }
    return text;
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced, so a row text found in both patterns changes in the
    // first. A text that is not found fails the test, so that a case cannot go on unnoticed with
    // an unchanged score.
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Score, ReadsHeaderChannelsOrdersAndPatterns)
{
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore(SmallScore(), score, error)) << error;
    EXPECT_EQ(score.title, "test");
    EXPECT_EQ(score.musician, "us");
    EXPECT_EQ(score.speed, 6);
    EXPECT_EQ(score.bpm, 125);
    EXPECT_EQ(score.master_volume, 60);
    // Stops the test before the channels are indexed, should one be missing.
    ASSERT_EQ(score.channels.size(), 2u);
    EXPECT_EQ(score.channels[0].pan, 3);
    EXPECT_EQ(score.channels[1].pan, 12);
    EXPECT_EQ(score.channels[1].role, "right thing");
    EXPECT_EQ(score.orders, (std::vector<int>{0, 1, 0}));
    ASSERT_EQ(score.patterns.size(), 2u);
    EXPECT_EQ(score.patterns[0].name, "first");
    EXPECT_EQ(score.patterns[0].rows.size(), 64u);
    // The A-4 written by SmallScore, in row 0 of channel 0.
    EXPECT_EQ(score.patterns[0].rows[0][0].note, 1 + 48 + 9);
    EXPECT_TRUE(score.patterns[0].rows[0][1].Empty());
    EXPECT_TRUE(score.patterns[1].rows[63][1].cut);
}

TEST(Score, NamesTheLineOfEachFault)
{
    const std::string good = SmallScore();
    struct Case {
        std::string text;
        const char* fragment;
    };
    const Case cases[] = {
        {Replace(good, "05 | ", "06 | "), "line 16: row 6 where row 5 belongs"},
        {SmallScore(63), "pattern 1 has 63 rows, not 64"},
        {Replace(good, "07 | ... .. .. ... | ... .. .. ... |", "07 | ... .. .. ... |"),
         "line 18: 1 cells for 2 channels"},
        {Replace(good, "07 | ... .. .. ... | ... .. .. ... |", "07 | ... .. .. ... | ... .. .. ... | ... .. .. ... |"),
         "line 18: more cells than the 2 channels"},
        {Replace(good, "07 | ... .. .. ... | ... .. .. ... |", "07 | ... .. .. ... | C-9 .. .. ... |"),
         "line 18: channel 1: bad note"},
        {Replace(good, "order 0 1 0", "order 0 2"), "order list names pattern 2"},
        {Replace(good, "pattern 1 second", "pattern 2 second"), "pattern 2 where pattern 1 belongs"},
        {Replace(good, "channel 1 pan 12", "channel 2 pan 12"), "line 8: channels must be numbered"},
        {Replace(good, "channel 1 pan 12", "channel 1 pan 16"), "line 8: pan must be 0..15"},
        {Replace(good, "speed 6", "speed 0"), "line 4: speed must be 1..31"},
        {Replace(good, "bpm 125", "tempo 125"), "line 5: unknown directive 'tempo'"},
        {Replace(good, "title \"test\"", "title test"), "line 2: expected a quoted text"},
        {Replace(good, "order 0 1 0\n", ""), "no order list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        Score score;
        std::string error;
        EXPECT_FALSE(ParseScore(c.text, score, error));
        // Only a fragment is compared, so the wording around it may change without breaking the
        // test.
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace
