// The key queue fed from standard input: order, KeyHit, end of input.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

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
