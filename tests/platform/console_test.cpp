// The 80 x 25 console: wrap, scroll, cursor, and its mirrors as text.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>

#include "platform/mirror_capture.h"

namespace {

// Drives the console through its free functions and checks it from two sides: the grid of cells
// and the cursor, read back directly, and the bytes a mirror sends out, collected by a
// MirrorCapture. The console is one state shared by the whole process, so SetUp has to bring it
// back to an unmirrored, blank screen before each test. The mirror tests open their capture before
// the writes they check, and Take hands over what has come since the Take before it, which lets a
// test look at one step at a time.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mirror goes off first, so that the clearing is not sent anywhere.
        SetConsoleMirror(ConsoleMirror::None, -1);
        ClearText();
    }
};

TEST_F(ConsoleTest, EightiethCharacterMovesTheCursorToTheNextRow)
{
    // 79 characters leave the cursor on the last column with no wrap yet. The wrap comes with the
    // 80th character itself, not with the one after it.
    WriteText(std::string(79, 'a'));
    EXPECT_EQ(CursorColumn(), 80);
    EXPECT_EQ(CursorRow(), 1);
    WriteText('b');
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 2);
    WriteText("cd");
    EXPECT_EQ(ConsoleRowText(1), std::string(79, 'a') + "b");
    EXPECT_EQ(ConsoleRowText(2), "cd");
    EXPECT_EQ(CursorColumn(), 3);
}

TEST_F(ConsoleTest, WritingPastTheLastRowScrollsUp)
{
    for (int i = 1; i <= 25; ++i) WriteLine("line " + std::to_string(i));
    EXPECT_EQ(ConsoleRowText(1), "line 2");
    EXPECT_EQ(ConsoleRowText(24), "line 25");
    EXPECT_EQ(ConsoleRowText(25), "");
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(CursorColumn(), 1);

    // A full bottom row scrolls too, as soon as its last cell is written.
    WriteText(std::string(80, 'z'));
    EXPECT_EQ(ConsoleRowText(24), std::string(80, 'z'));
    EXPECT_EQ(ConsoleRowText(25), "");
    EXPECT_EQ(ConsoleRowText(1), "line 3");
    EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleTest, SetCursorIsCountedFromOneAndIgnoresPositionsOffTheScreen)
{
    // The last cell of the screen, once written, scrolls it like any wrap.
    SetCursor(80, 25);
    WriteText('x');
    EXPECT_EQ(ConsoleCell(80, 24), 'x');
    EXPECT_EQ(ConsoleRowText(25), "");
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 25);
    ClearText();
    SetCursor(10, 3);
    WriteText("ab");
    EXPECT_EQ(ConsoleCell(10, 3), 'a');
    EXPECT_EQ(ConsoleCell(11, 3), 'b');
    EXPECT_EQ(ConsoleRowText(3), std::string(9, ' ') + "ab");
    // One position just past each edge. The cursor must stay where "ab" left it, 10 + 2 = column
    // 12 of row 3, rather than be clamped to the edge.
    for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
        SetCursor(column, row);
        EXPECT_EQ(CursorColumn(), 12) << column << "," << row;
        EXPECT_EQ(CursorRow(), 3) << column << "," << row;
    }
}

TEST_F(ConsoleTest, CarriageReturnAndBackspaceMoveWithinTheRow)
{
    WriteText("abc\rX");
    EXPECT_EQ(ConsoleRowText(1), "Xbc");
    // The cursor is on column 2 after the X. The first backspace takes it to column 1 and the
    // second has no further to go, so the Y replaces the X.
    WriteText("\b\bY");
    EXPECT_EQ(ConsoleRowText(1), "Ybc");
    EXPECT_EQ(CursorColumn(), 2);
}

TEST_F(ConsoleTest, NumbersAreWrittenInDecimal)
{
    WriteText(-12);
    WriteText(' ');
    // Too large for a signed 32-bit number, as the next one is too far below zero, so a narrowing
    // overload would show.
    WriteText(4000000000UL);
    WriteText(' ');
    WriteText(static_cast<long long>(-9000000000LL));
    WriteText(' ');
    WriteText(7u);
    // No space is written before this zero, so it joins the 7 and the row ends in "70".
    WriteLine(static_cast<long long>(0));
    EXPECT_EQ(ConsoleRowText(1), "-12 4000000000 -9000000000 70");
    EXPECT_EQ(CursorRow(), 2);
}

TEST_F(ConsoleTest, ClearTextBlanksEveryCellAndHomesTheCursor)
{
    SetCursor(40, 20);
    WriteText("something");
    ClearText();
    for (int row = 1; row <= ConsoleRows; ++row) EXPECT_EQ(ConsoleRowText(row), "");
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
}

TEST(Cp437Test, KnownCharactersBecomeTheirUtf8)
{
    const std::pair<std::uint8_t, const char*> known[] = {
        {'A', "A"},
        {0x91, "\xc3\xa6"},
        {0x92, "\xc3\x86"},
        {0x80, "\xc3\x87"},
        {0xB0, "\xe2\x96\x91"},
        {0xC9, "\xe2\x95\x94"},
        {0xDB, "\xe2\x96\x88"},
        {0xE1, "\xc3\x9f"},
        {0xFE, "\xe2\x96\xa0"},
        {0xFF, "\xc2\xa0"},
        {0x01, "\xe2\x98\xba"},
        {0x7F, "\xe2\x8c\x82"},
    };
    for (auto [byte, utf8] : known) EXPECT_EQ(Cp437ToUtf8(byte), utf8) << int(byte);
}

TEST(Cp437Test, EveryByteIsOneDistinctCharacter)
{
    // The set holds views, not copies, so it relies on each character's bytes staying in place
    // over later calls.
    std::set<std::string_view> seen;
    for (int c = 1; c < 256; ++c) {
        const std::string_view utf8 = Cp437ToUtf8(static_cast<std::uint8_t>(c));
        ASSERT_FALSE(utf8.empty()) << c;
        const auto lead = static_cast<std::uint8_t>(utf8[0]);
        // The lead byte of a UTF-8 sequence tells its length, so an entry with a byte too few or
        // too many fails: a lead of 0xE2 is under 0xF0 and asks for 3.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        EXPECT_EQ(utf8.size(), length) << c;
        EXPECT_TRUE(seen.insert(utf8).second) << "byte " << c << " repeats another's character";
    }
}

// One script for the stream mirror and the exact bytes it must give. A plain function pointer
// holds the script, so its lambda can capture nothing.
struct StreamCase {
    const char* name;
    void (*write)();
    const char* expected;
};

// A stream cannot go back, so these cases fix what stands in for cursor moves: leaving a row with
// an open line ends that line, and a row changed after it was sent is sent again whole.
const StreamCase StreamCases[] = {
    {"line ends",
     [] {
         WriteLine("one");
         WriteLine("two");
     },
     "one\ntwo\n"},
    {"move to another row ends the open line",
     [] {
         WriteText("a");
         SetCursor(5, 4);
         WriteText("b");
     },
     "a\nb"},
    {"move after a line end adds nothing",
     [] {
         WriteLine("a");
         SetCursor(5, 9);
         WriteText("b");
     },
     "a\nb"},
    {"moves within a row add nothing",
     [] {
         WriteText("ab");
         SetCursor(40, 1);
         WriteText("c");
     },
     "abc"},
    {"a wrap goes on in the same line",
     [] {
         // 82 characters cross the wrap at column 80 without a line end in the stream. Only the
         // move to row 3 ends the line.
         WriteText(std::string(81, 'x') + "y");
         SetCursor(1, 3);
         WriteText("z");
     },
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxy\nz"},
    {"a bar filled in after its line ended is written again as it then reads",
     [] {
         WriteLine("bar [....]");
         // "bar [" takes five columns, so column 6 is the first dot. The two writes fill columns 6
         // to 9 and the row is sent again once, not once for each write.
         SetCursor(6, 1);
         WriteText("oo");
         WriteText("oo");
         WriteLine();
         WriteLine("next");
     },
     "bar [....]\nbar [oooo]\nnext\n"},
    {"an open line written over is ended and written again",
     [] {
         WriteText("abc");
         SetCursor(1, 1);
         WriteText("X");
         SetCursor(1, 2);
         WriteText("d");
     },
     "abc\nXbc\nd"},
    {"a row written over goes out before it scrolls away",
     [] {
         // On the bottom row the line end scrolls, so the changed row "cb" has to be sent before
         // it moves up.
         SetCursor(1, 25);
         WriteText("ab");
         SetCursor(1, 25);
         WriteText("c");
         WriteLine();
     },
     "ab\ncb\n"},
    {"a row written over goes out at the end",
     [] {
         // No line end or move follows the change, so it is FinishConsole that sends the row, and
         // it adds no line end.
         WriteText("ab\rc");
         FinishConsole();
     },
     "ab\ncb"},
    {"a wrap on the bottom row",
     [] {
         SetCursor(75, 25);
         // "012345" fills columns 75 to 80 and scrolls the screen, and "6789" goes on from column
         // 1, yet the stream shows one unbroken line.
         WriteText("0123456789");
         WriteLine();
     },
     "0123456789\n"},
    {"clear ends the open line",
     [] {
         WriteText("a");
         ClearText();
         WriteText("b");
     },
     "a\nb"},
    {"code page 437", [] { WriteText("\x91\xc9\xcd\xbb"); }, "\xc3\xa6\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},
    {"empty lines are kept",
     [] {
         WriteLine();
         WriteLine();
     },
     "\n\n"},
    {"a scrolled line still ends before the next row",
     [] {
         SetCursor(1, 25);
         WriteText("a");
         WriteLine();
         // The scroll has moved "a" up to row 24, so the "b" is written over it and comes out as a
         // line of its own.
         SetCursor(1, 24);
         WriteText("b");
         SetCursor(1, 25);
         WriteText("c");
     },
     "a\nb\nc"},
};

TEST_F(ConsoleTest, StreamMirrorWritesTheCharactersInOrder)
{
    for (const StreamCase& c : StreamCases) {
        // Cleared before the capture opens, so that neither the clearing nor the rows of the case
        // before count in this one.
        ClearText();
        MirrorCapture capture(ConsoleMirror::Stream);
        c.write();
        EXPECT_EQ(capture.Take(), c.expected) << c.name;
    }
}

TEST_F(ConsoleTest, TerminalMirrorPlacesCharactersWithAnsiControl)
{
    MirrorCapture capture(ConsoleMirror::Terminal);
    ClearText();
    EXPECT_EQ(capture.Take(), "\x1b[2J\x1b[H");
    SetCursor(5, 3);
    WriteText("\x91x");
    // The ANSI move names the row first, while SetCursor takes the column first: (5, 3) becomes
    // 3;5.
    EXPECT_EQ(capture.Take(), "\x1b[3;5H\xc3\xa6x");
    // Carrying on where the terminal's cursor already is needs no move.
    WriteText("y");
    EXPECT_EQ(capture.Take(), "y");
    WriteLine();
    EXPECT_EQ(capture.Take(), "\x1b[4;1H");
}

TEST_F(ConsoleTest, TerminalMirrorRedrawsTheRowsOnAScroll)
{
    MirrorCapture capture(ConsoleMirror::Terminal);
    ClearText();
    for (int i = 1; i <= 25; ++i) WriteLine(std::string("r").append(std::to_string(i)));
    const std::string out = capture.Take();
    // After the scroll row 1 shows "r2" and the bottom row is blanked.
    EXPECT_NE(out.find("\x1b[1;1Hr2\x1b[K"), std::string::npos);
    // The rows are redrawn from the top down, each erased to its end after its text, so nothing of
    // a longer old row stays visible.
    EXPECT_NE(out.find("\x1b[24;1Hr25\x1b[K\x1b[25;1H\x1b[K"), std::string::npos);
}

// Where the shell goes on after the program's end: the start of the line
// below both the cursor's line and the last text, whichever is lower.
TEST_F(ConsoleTest, FinishLeavesTheTerminalsCursorBelowTheLastText)
{
    struct Case {
        const char* name;
        void (*write)();
        std::string move;  // the last thing written
    };
    const Case cases[] = {
        {"after a line end", [] { WriteLine("one"); }, "\x1b[2;1H"},
        {"in the middle of a line", [] { WriteText("half"); }, "\x1b[2;1H"},
        {"moved back above the text",
         [] {
             WriteLine("one");
             WriteLine("two");
             WriteLine("three");
             SetCursor(1, 1);
         },
         "\x1b[4;1H"},
        {"text on the bottom row",
         [] {
             // There is no row 26 to move to, so the expected output goes to the bottom row and
             // adds a line feed, which scrolls the terminal.
             SetCursor(1, 25);
             WriteText("last");
             SetCursor(1, 2);
         },
         "\x1b[25;1H\n"},
    };
    for (const Case& c : cases) {
        MirrorCapture capture(ConsoleMirror::Terminal);
        ClearText();
        c.write();
        // Drops the output of the clearing and the case, so that only what FinishConsole sends is
        // compared.
        capture.Take();
        FinishConsole();
        EXPECT_EQ(capture.Take(), c.move) << c.name;
    }
}

// After a stop the shell has written over the terminal: a continue has the
// console drawn again at its next flush, once.
TEST_F(ConsoleTest, AContinueHasTheTerminalMirrorDrawTheConsoleAgain)
{
    MirrorCapture capture(ConsoleMirror::Terminal);
    ClearText();
    WriteLine(" Select Your 32VaRe Sound Card:");
    capture.Take();
    // The process was never stopped; the signal alone must ask for the redraw. Nothing is written
    // to the console after it, so what the next Take returns is the redraw.
    std::raise(SIGCONT);
    const std::string redrawn = capture.Take();
    EXPECT_NE(redrawn.find("\x1b[1;1H Select Your 32VaRe Sound Card:\x1b[K\x1b[2;1H\x1b[K"), std::string::npos)
        << redrawn;
    EXPECT_EQ(capture.Take(), "");
}

}  // namespace
