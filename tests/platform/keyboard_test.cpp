// The key queue fed from standard input: order, KeyHit, end of input.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/pause.h"
#include "platform/viewer_keys.h"

namespace {

// Runs check() in a child whose standard input is a pipe holding bytes,
// closed when closeInput is set. The child exits 0 when the check held.
void WithInput(const char* bytes, bool closeInput, bool (*check)(int writeEnd))
{
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) std::exit(90);
            if (write(fds[1], bytes, std::strlen(bytes)) < 0) std::exit(91);
            dup2(fds[0], STDIN_FILENO);
            close(fds[0]);
            if (closeInput) close(fds[1]);
            std::exit(check(fds[1]) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(KeyboardTest, KeysComeInTurnAndEndOfInputGivesEscape)
{
    WithInput("7x\r", true, [](int) {
        bool ok = KeyHit() && KeyHit();  // a hit does not take the key
        ok = ok && GetKey() == '7' && GetKey() == 'x' && GetKey() == '\r';
        ok = ok && !KeyHit();
        ok = ok && GetKey() == KeyEscape && GetKey() == KeyEscape && !KeyHit();
        return ok;
    });
}

TEST(KeyboardTest, KeyHitDoesNotWaitForInputThatHasNotCome)
{
    WithInput("", false, [](int writeEnd) {
        bool ok = !KeyHit();
        ok = ok && write(writeEnd, "5", 1) == 1;
        ok = ok && KeyHit() && GetKey() == '5' && !KeyHit();
        return ok;
    });
}

TEST(KeyboardTest, PushedKeysQueueBehindTypedOnes)
{
    WithInput("ab", true, [](int) {
        bool ok = KeyHit();  // reads "ab" into the queue
        PushKey(27);
        return ok && GetKey() == 'a' && GetKey() == 'b' && GetKey() == 27 && !KeyHit();
    });
}

constexpr std::array<std::uint8_t, 9> ShowOrders = {0, 2, 5, 8, 10, 14, 17, 21, 24};

// Each key's bytes read together, while the show plays at effect 4: the
// move it makes and the keys left in the queue.
TEST(KeyboardTest, NavigationSequencesAndPeriodAreViewerKeysWhileTheShowPlays)
{
    struct Case {
        const char* bytes;
        int target;  // -1: no move
        const char* keys;
    };
    const Case cases[] = {
        {"\x1b[C", 5, ""},
        {"\x1bOC", 5, ""},
        {"\x1b[6~", 5, ""},
        {"\x1b[D", 4, ""},
        {"\x1bOD", 4, ""},
        {"\x1b[5~", 4, ""},
        {"\x1b[H", 0, ""},
        {"\x1b[1~", 0, ""},
        {"\x1bOH", 0, ""},
        {"x\x1b[Cy", 5, "xy"},
        {"\x1b[C\x1b[C", 6, ""},
        {".", -1, ""},
        // F9's sequence and unknown ones stay bytes, and so does an ESC
        // that came alone.
        {"\x1b[20~", -1, "\x1b[20~"},
        {"\x1b[Z", -1, "\x1b[Z"},
        {"\x1b", -1, "\x1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        static const Case* current;
        current = &c;
        WithInput(c.bytes, true, [](int) {
            SetViewerShow(ShowOrders);
            SetViewerPlace(4);
            std::string keys;
            while (KeyHit()) keys += static_cast<char>(GetKey());
            const std::optional<std::size_t> move = PendingViewerMove();
            const bool moved = current->target < 0 ? !move : move == static_cast<std::size_t>(current->target);
            return moved && keys == current->keys;
        });
    }
}

TEST(KeyboardTest, AnEscapeReadAloneIsTheEscapeKeyBeforeTheRest)
{
    WithInput("\x1b", false, [](int writeEnd) {
        SetViewerShow(ShowOrders);
        bool ok = KeyHit();  // the ESC read alone
        ok = ok && write(writeEnd, "[C", 2) == 2;
        std::string keys;
        while (KeyHit()) keys += static_cast<char>(GetKey());
        return ok && keys == "\x1b[C" && !PendingViewerMove();
    });
}

TEST(KeyboardTest, PeriodStepsOnlyWhilePausedAndOutsideTheShowIsAKey)
{
    WithInput("..", false, [](int writeEnd) {
        SetViewerShow(ShowOrders);
        PauseShow(true);
        bool ok = !KeyHit() && TakeViewerStep() && TakeViewerStep() && !TakeViewerStep();
        PauseShow(false);
        ViewerShowOver();
        ok = ok && write(writeEnd, ".\x1b[C", 4) == 4;
        std::string keys;
        while (KeyHit()) keys += static_cast<char>(GetKey());
        return ok && keys == ".\x1b[C" && !PendingViewerMove();
    });
}

TEST(KeyboardTest, TerminalInputGivesKeysWithoutEnter)
{
    EXPECT_EXIT(
        {
            int master = -1;
            int slave = -1;
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::exit(90);
            dup2(slave, STDIN_FILENO);
            bool ok = !KeyHit();  // takes the terminal into raw mode
            ok = ok && write(master, "q\r", 2) == 2;
            usleep(20000);
            ok = ok && KeyHit() && GetKey() == 'q' && GetKey() == '\r';
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
