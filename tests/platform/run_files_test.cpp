// The run's own files: what is noted goes on every end, signals included,
// and nothing else does.
#include "platform/run_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/terminal.h"

namespace fs = std::filesystem;

namespace {

// Checks which files are gone after a process has ended. The fixture gives each test a fresh
// directory with a run directory inside; EndChild forks a child that notes paths for removal,
// makes the files and ends in the way it is told, and the test then looks at what is left. The
// last test notes a file in the test process itself, to show that a forked child leaves it alone.
class RunFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/run-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        run_ = root_ / "run";
        fs::create_directory(run_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void Make(const fs::path& path) const { std::ofstream(path) << path.filename().string(); }

    // In a child: note the run's directory and two of its files, make what
    // is listed, then end as told.
    int EndChild(void (*end)(const fs::path& run), bool stranger) const
    {
        const pid_t child = fork();
        if (child == 0) {
            // Installed before end() runs, so that a signal raised there is caught and the removal
            // can take place.
            InstallTerminalGuards();
            // Noted before it is made, so there is no moment when the file exists without a note.
            RemoveFileAtEnd((run_ / "gus.mse").string());
            RemoveFileAtEnd((run_ / "kule.vex").string());
            RemoveDirectoryAtEnd(run_.string());
            Make(run_ / "gus.mse");
            Make(run_ / "kule.vex");
            if (stranger) Make(run_ / "notes.txt");
            end(run_);
            _exit(99);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal and one whose guard exits with 128 plus the signal give the
        // same number, 143 for SIGTERM; it is the files that show whether the removal ran.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    fs::path root_;
    fs::path run_;
};

TEST_F(RunFilesTest, NotedFilesAndTheirDirectoryGoOnAnExitAndOnAnEndingSignal)
{
    EXPECT_EQ(EndChild([](const fs::path&) { std::exit(3); }, false), 3);
    EXPECT_FALSE(fs::exists(run_));

    // The first child removed the directory, so the second needs a new one.
    fs::create_directory(run_);
    EXPECT_EQ(EndChild([](const fs::path&) { std::raise(SIGTERM); }, false), 128 + SIGTERM);
    EXPECT_FALSE(fs::exists(run_));
}

TEST_F(RunFilesTest, AFileOfSomeoneElseStaysAndKeepsTheDirectory)
{
    // The child also makes notes.txt without noting it. A directory that is not empty cannot be
    // removed, so it stays while the two noted files go.
    EXPECT_EQ(EndChild([](const fs::path&) { std::raise(SIGINT); }, true), 128 + SIGINT);
    ASSERT_TRUE(fs::exists(run_));
    EXPECT_TRUE(fs::exists(run_ / "notes.txt"));
    EXPECT_FALSE(fs::exists(run_ / "gus.mse"));
    EXPECT_FALSE(fs::exists(run_ / "kule.vex"));
}

TEST_F(RunFilesTest, AFileHalfWrittenGoesOnASignalAndStaysOnceWritten)
{
    const auto halfWritten = [](const fs::path& run) {
        FileInProgress writing;
        std::ofstream(run / ".font2.pcx.Ab12Cd") << "half";
        writing.Made((run / ".font2.pcx.Ab12Cd").string());
        std::raise(SIGHUP);
    };
    // The stranger's file keeps the directory in place for the second child.
    EXPECT_EQ(EndChild(halfWritten, true), 128 + SIGHUP);
    EXPECT_FALSE(fs::exists(run_ / ".font2.pcx.Ab12Cd"));

    const auto written = [](const fs::path& run) {
        FileInProgress writing;
        std::ofstream(run / ".a.Ab12Cd") << "whole";
        writing.Made((run / ".a.Ab12Cd").string());
        fs::rename(run / ".a.Ab12Cd", run / "a");
        std::ofstream(run / ".a.Ab12Cd") << "someone else's, under the old name";
        // After the rename the old name may belong to someone else. FileWritten drops the note, so
        // the signal that follows removes neither "a" nor the new file under the old name.
        writing.FileWritten();
        std::raise(SIGHUP);
    };
    EXPECT_EQ(EndChild(written, true), 128 + SIGHUP);
    EXPECT_TRUE(fs::exists(run_ / "a"));
    EXPECT_TRUE(fs::exists(run_ / ".a.Ab12Cd"));
}

TEST_F(RunFilesTest, OnlyTheProcessThatNotedRemoves)
{
    // The test process notes; a child that ends removes nothing of it.
    Make(run_ / "module.tmp");
    // The fork copies this note into the child, yet the child's RemoveRunFilesNow must leave the
    // file; the same call in the process that made the note removes it.
    RemoveFileAtEnd((run_ / "module.tmp").string());
    const pid_t child = fork();
    if (child == 0) {
        RemoveRunFilesNow();
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(fs::exists(run_ / "module.tmp"));
    RemoveRunFilesNow();
    EXPECT_FALSE(fs::exists(run_ / "module.tmp"));
}

}  // namespace
