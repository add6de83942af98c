// Ending the program: exit handlers, runtime errors, the terminal restored.
#include "platform/halt.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

#include "platform/console.h"
#include "platform/run_end.h"
#include "platform/terminal.h"

namespace {

// Checks how the program ends. Halt, RuntimeError and an ending signal finish the process they run
// in, so each ending happens in a child, made by EXPECT_EXIT or by a plain fork. The fixture sends
// the console mirror to descriptor 2, because EXPECT_EXIT matches what the child writes to
// standard error, and turns it off again afterwards. The terminal tests do without the fixture: a
// child takes raw input on a pseudo-terminal, and the settings are read again after it has ended
// or been told to stop.
class HaltTest : public ::testing::Test {
protected:
    void SetUp() override { SetConsoleMirror(ConsoleMirror::Stream, 2); }
    void TearDown() override { SetConsoleMirror(ConsoleMirror::None, -1); }
};

TEST_F(HaltTest, ExitHandlersRunLastFirstAndOnce)
{
    // Halt(7) starts the handler added last; its own Halt(9) takes over the exit code and goes on
    // with the two not yet run, so the text is "second first ". The anchors catch a handler that
    // runs twice.
    EXPECT_EXIT(
        {
            AddExitHandler([] { std::fputs("first ", stderr); });
            AddExitHandler([] { std::fputs("second ", stderr); });
            AddExitHandler([] { Halt(9); });  // a handler that ends again
            Halt(7);
        },
        ::testing::ExitedWithCode(9), "^second first $");
}

TEST_F(HaltTest, ARequestedRunEndTakesThePlaceOfASuccessOnlyAndTheFirstCodeHolds)
{
    struct Case {
        const char* what;
        int requested;  // 0: none
        int second;  // a later request, 0: none
        bool fromHandler;  // asked by an exit handler, as the recorder does
        int halt;
        int exitCode;
    };
    // In the third case the request comes while Halt(0) is already running the handlers, so the
    // final code can be settled only after the last of them.
    const Case cases[] = {
        {"nothing requested", 0, 0, false, 0, 0},
        {"a request and a success", 1, 0, false, 0, 1},
        {"a request from an exit handler", 1, 0, true, 0, 1},
        {"a request and a code of the program's own", 1, 0, false, 22, 22},
        {"two requests", 4, 5, false, 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                if (c.fromHandler) {
                    // The code here is the literal 1, not c.requested. It fits the single case
                    // with fromHandler set, whose requested is 1.
                    AddExitHandler([] { RequestRunEnd(1); });
                } else if (c.requested != 0) {
                    RequestRunEnd(c.requested);
                }
                if (c.second != 0) RequestRunEnd(c.second);
                Halt(c.halt);
            },
            ::testing::ExitedWithCode(c.exitCode), "")
            << c.what;
    }
}

TEST_F(HaltTest, HaltWritesWhatTheConsoleHeld)
{
    // Without a line end the text is still held when Halt is called, so Halt has to flush it
    // before the process goes.
    EXPECT_EXIT(
        {
            WriteText("no line end yet");
            Halt(3);
        },
        ::testing::ExitedWithCode(3), "^no line end yet$");
}

struct RuntimeCase {
    int code;
    // A regular expression for all of standard error: the dot in the file name is escaped, and
    // nothing may follow the line end.
    const char* message;
};

TEST_F(HaltTest, RuntimeErrorWritesOneLineAndExitsWithItsNumber)
{
    const RuntimeCase cases[] = {
        {2, "^Runtime error 2: /tmp/x/module\\.tmp: No such file or directory\n$"},
        {28, "^Runtime error 28: /tmp/x/module\\.tmp: No space left on device\n$"},
        {100, "^Runtime error 100: /tmp/x/module\\.tmp: Disk read error\n$"},
    };
    for (const RuntimeCase& c : cases) {
        EXPECT_EXIT(RuntimeError(c.code, "/tmp/x/module.tmp"), ::testing::ExitedWithCode(c.code), c.message);
    }
}

// A child on a pseudo-terminal takes raw input and ends as told; the parent
// then reads the terminal's settings.
termios SettingsAfterChild(void (*end)(), int& status)
{
    int master = -1;
    int slave = -1;
    termios before{};
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    tcgetattr(slave, &before);
    const pid_t child = fork();
    if (child == 0) {
        dup2(slave, STDIN_FILENO);
        EnterRawInput();
        termios raw{};
        tcgetattr(STDIN_FILENO, &raw);
        // ISIG has to stay on in raw input, or Ctrl-C would arrive as a byte and raise no signal.
        // Codes 99 here and 98 below, for an end() that returned, differ from the codes the
        // callers expect.
        if ((raw.c_lflag & (ICANON | ECHO)) != 0 || (raw.c_lflag & ISIG) == 0) _exit(99);
        end();
        _exit(98);
    }
    waitpid(child, &status, 0);
    termios after{};
    tcgetattr(slave, &after);
    close(master);
    close(slave);
    // The flags must equal those from before the fork, not merely some usable default.
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    return after;
}

TEST(TerminalRestoreTest, HaltRestoresTheTerminal)
{
    int status = 0;
    const termios after = SettingsAfterChild([] { Halt(5); }, status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    // Equality with the earlier flags would also hold for a terminal that was raw from the start,
    // so line input and echo are checked by themselves.
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
}

TEST(TerminalRestoreTest, NormalExitRestoresTheTerminal)
{
    int status = 0;
    SettingsAfterChild([] { std::exit(0); }, status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalRestoreTest, SignalsRestoreTheTerminalAndExitWith128PlusTheSignal)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        // Static, because a lambda passed as a plain function pointer cannot capture; the fork
        // copies the value into the child.
        static int raised;
        raised = signal;
        int status = 0;
        SettingsAfterChild([] { std::raise(raised); }, status);
        // The guard has to turn the signal into an ordinary exit: SIGTERM, 15, gives code 143,
        // while a child killed by the signal fails here.
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    }
}

// The child leads a session of its own on the pseudo-terminal. Its process
// group is orphaned, so the system discards the stop itself: what is seen
// is the handlers' doing.
TEST(TerminalRestoreTest, StopGivesTheSettingsBackAndContinueTakesRawInputAgain)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        // Only a session leader without a controlling terminal can take one, so setsid comes
        // first.
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        EnterRawInput();
        termios now{};
        // raise returns after the handler has run, so tcgetattr sees what the handler left.
        std::raise(SIGTSTP);
        tcgetattr(STDIN_FILENO, &now);
        if ((now.c_lflag & ICANON) == 0 || (now.c_lflag & ECHO) == 0) _exit(1);
        std::raise(SIGCONT);
        tcgetattr(STDIN_FILENO, &now);
        if ((now.c_lflag & (ICANON | ECHO)) != 0) _exit(2);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    close(slave);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: still raw after the stop, 2: not raw after the continue";
}

}  // namespace
