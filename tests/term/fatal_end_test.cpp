// A fatal end while the effects are in the terminal: the alternate screen
// is left first, then the message written meanwhile appears on the screen
// that stays.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/halt.h"
#include "platform/platform_start.h"

namespace {

TEST(TerminalVideoFatalEnd, TheMessageComesAfterTheTerminalIsGivenBack)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("COLORTERM", "truecolor", 1);
        StartPlatform({.video = "term", .audio = AudioBackend::None});
        SetGraphicsMode();
        // Frames until the terminal has drawn some, the show going on.
        SetColour(1, 63, 20, 0);
        for (int frame = 0; VideoFramesDrawn().value_or(0) < 2 && frame < 5000; ++frame) {
            Screen[frame] = 1;
            Present();
            usleep(2000);
        }
        WriteLine("Sound card failed");
        Halt(3);
    }
    close(out[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);

    const std::size_t entered = text.find("\x1b[?1049h");
    const std::size_t left = text.find("\x1b[?1049l");
    const std::size_t message = text.find("Sound card failed");
    ASSERT_NE(entered, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(message, std::string::npos);
    EXPECT_NE(text.find("38;2;", entered), std::string::npos) << "frames were drawn";
    EXPECT_LT(entered, left);
    EXPECT_LT(left, message) << "the message is not lost with the alternate screen";
    EXPECT_EQ(text.find("38;2;", left), std::string::npos);
}

}  // namespace
