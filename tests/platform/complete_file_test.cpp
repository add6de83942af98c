// A file that appears under its name only when it is whole: its temporary
// name beside it, within the directory's longest name, gone on every end.
#include "platform/complete_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal.h"

namespace {

namespace fs = std::filesystem;

// Runs CompleteFile against real files in a fresh directory under /tmp, which SetUp makes for each
// test and TearDown removes with all it holds. A test calls Create for a path in dir_, writes to
// the descriptor it gets back, and then completes, discards or drops the object. Names and Text
// read the outcome from the disk, so a temporary file left behind shows as an extra name.
class CompleteFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/complete-file-XXXXXX";
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, and dir_ takes the
        // name only once the directory exists.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
        // Directory entries come in no fixed order, so they are sorted to compare with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Text(const std::string& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        // A missing file and an empty one both read as an empty string, so a test that expects no
        // text checks Names as well.
        text << file.rdbuf();
        return text.str();
    }

    static void Write(int fd, const std::string& text)
    {
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }

    std::string dir_;
};

TEST_F(CompleteFileTest, TheFileHasItsNameOnlyOnceCompleteAsAnOrdinaryFile)
{
    const std::string path = dir_ + "/show.mkv";
    // The mask belongs to the whole process. 022 makes the expected mode 0666 & ~022 = 0644
    // whatever the shell had set, and the old mask is put back below.
    const mode_t mask = umask(022);
    {
        CompleteFile file;
        const int fd = file.Create(path, "recording");
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(file.TemporaryPath().rfind(path + ".recording-", 0), 0u) << file.TemporaryPath();
        Write(fd, "whole");
        EXPECT_FALSE(fs::exists(path)) << "not before it is complete";
        ASSERT_TRUE(file.Complete()) << std::strerror(errno);
    }
    umask(mask);
    EXPECT_EQ(Names(), std::vector<std::string>{"show.mkv"});
    EXPECT_EQ(Text(path), "whole");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "the permissions of a new file, not mkstemp's private ones";
}

TEST_F(CompleteFileTest, AFileNotCompletedGoesAndOneKeptIsNeverTakenOver)
{
    const std::string path = dir_ + "/demo-0001.png";
    {
        CompleteFile file;
        Write(file.Create(path, "partial"), "half");
    }
    EXPECT_TRUE(Names().empty()) << "gone with the object";

    std::ofstream(path) << "taken";
    CompleteFile file;
    Write(file.Create(path, "partial"), "new");
    EXPECT_FALSE(file.Complete(false));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Text(path), "taken");
    file.Discard();
    EXPECT_EQ(Names(), std::vector<std::string>{"demo-0001.png"});

    // Nothing is written this time, so the empty text at the end shows that the new file took the
    // place of "taken".
    ASSERT_GE(file.Create(path, "partial"), 0);
    EXPECT_TRUE(file.Complete(true)) << "replacing when asked";
    EXPECT_EQ(Names(), std::vector<std::string>{"demo-0001.png"});
    EXPECT_EQ(Text(path), "");
}

TEST_F(CompleteFileTest, TheTemporaryNameFitsWheneverTheNameDoes)
{
    const long nameMax = pathconf(dir_.c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 20);
    // The suffix is 17 characters, ".recording-" (11) and six more. With a limit of 255, a name of
    // 238 still fits whole, 238 + 17 = 255, and one of 239 is the first that must be cut.
    for (const long length : {1L, nameMax - 17, nameMax - 16, nameMax - 5, nameMax}) {
        const std::string name = std::string(static_cast<std::size_t>(length) - 1, 'n') + "v";
        const std::string path = dir_ + "/" + name;
        CompleteFile file;
        const int fd = file.Create(path, "recording");
        ASSERT_GE(fd, 0) << length << ": " << std::strerror(errno);
        close(fd);
        const std::string temporary = fs::path(file.TemporaryPath()).filename();
        EXPECT_LE(static_cast<long>(temporary.size()), nameMax) << length;
        const std::size_t cut = temporary.find(".recording-");
        ASSERT_NE(cut, std::string::npos) << temporary;
        EXPECT_EQ(temporary.size() - cut, 17u) << temporary;
        EXPECT_EQ(temporary.substr(0, cut), name.substr(0, cut)) << "the name's start, for whoever looks";
        ASSERT_TRUE(file.Complete()) << length << ": " << std::strerror(errno);
        EXPECT_EQ(Names(), std::vector<std::string>{name}) << length;
        fs::remove(path);
    }
}

TEST_F(CompleteFileTest, TheTemporaryFilesGoOnAnEndingSignalAndAWholeOneStays)
{
    // A child of this process, so that it writes in this test's directory.
    const pid_t child = fork();
    // The child leaves only by _exit or in the signal's handler, so it never returns into the test
    // runner, and no destructor at the end of this block can remove the files in the handler's
    // place.
    if (child == 0) {
        InstallTerminalGuards();
        CompleteFile whole;
        close(whole.Create(dir_ + "/a.png", "partial"));
        CompleteFile recording;
        close(recording.Create(dir_ + "/show.mkv", "recording"));
        CompleteFile picture;
        close(picture.Create(dir_ + "/b.png", "partial"));
        if (!whole.Complete()) _exit(1);
        std::raise(SIGTERM);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 1 would mean that Complete failed, and 2 that raise returned and the child went on.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.png"}) << "both files in progress went";
}

}  // namespace
