// Writing the built-in files into TempDir and testing a directory.
#include "driver/builtin_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "driver/command_line.h"
#include "platform/console.h"

namespace fs = std::filesystem;

namespace {

// Reads unformatted, so whitespace and zero bytes are kept. A file that cannot be opened gives an
// empty vector, which then fails the comparison with the expected bytes.
std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BuiltinFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/builtin-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // The separator belongs to TempDir: file names are appended to it directly.
        TempDir = ShortString(root_.string() + "/");
        // Descriptor 2 is stderr, where EXPECT_EXIT looks for the message.
        SetConsoleMirror(ConsoleMirror::Stream, 2);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(BuiltinFilesTest, WritesTheFourFilesInOrderWithTheirExactBytes)
{
    // Checked first and fatally, as the loop below indexes four entries.
    ASSERT_EQ(std::size(BuiltinFiles), 4u);
    const char* names[] = {"module.tmp", "gus.mse", "font2.pcx", "kule.vex"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(BuiltinFiles[i].name, names[i]);

    ExtractFiles();
    std::size_t found = 0;
    for (const BuiltinFile& file : BuiltinFiles) {
        std::vector<std::uint8_t> expected(file.bytes, file.bytes + file.size);
        EXPECT_EQ(ReadAll(root_ / file.name), expected) << file.name;
    }
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root_)) ++found;
    EXPECT_EQ(found, 4u) << "nothing but the four files is left behind";
}

TEST_F(BuiltinFilesTest, SecondRunReplacesTheFiles)
{
    std::ofstream(root_ / "font2.pcx") << "an old, longer file that must not survive in part";
    ExtractFiles();
    ExtractFiles();
    // Index 2 is font2.pcx by the order that the first test pins down.
    const BuiltinFile& font = BuiltinFiles[2];
    EXPECT_EQ(ReadAll(root_ / "font2.pcx"), std::vector<std::uint8_t>(font.bytes, font.bytes + font.size));
}

TEST_F(BuiltinFilesTest, PlantedLinkIsReplacedNotFollowed)
{
    fs::path victim = root_ / "victim";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, root_ / "gus.mse");
    ExtractFiles();
    // Both halves matter: the name must no longer be a link, and the file it pointed to must keep
    // its text.
    EXPECT_FALSE(fs::is_symlink(root_ / "gus.mse"));
    std::ifstream in(victim);
    std::string contents;
    std::getline(in, contents);
    EXPECT_EQ(contents, "precious");
}

TEST_F(BuiltinFilesTest, MissingDirectoryEndsWithTheRuntimeError)
{
    TempDir = ShortString(root_.string() + "/gone/");
    // The exit code is the errno value, and ENOENT is 2. The \b stops the pattern from also
    // accepting 27 or 21, and the name shows that the first file already failed.
    EXPECT_EXIT(ExtractFiles(), ::testing::ExitedWithCode(ENOENT), "Runtime error 2\\b.*module\\.tmp");
}

TEST_F(BuiltinFilesTest, FullDiskEndsWithTheRuntimeErrorAndKeepsWhatWasWritten)
{
    // A file size limit stands in for a disk that fills: the first file
    // larger than the limit fails with EFBIG.
    std::size_t limit = 0;
    // One byte less than the largest file is the highest limit that still makes a write fail, so
    // smaller files fit.
    for (const BuiltinFile& file : BuiltinFiles) limit = std::max(limit, file.size);
    ASSERT_GT(limit, 1u);
    // The limit is set in the child process that EXPECT_EXIT starts, so this process keeps its
    // own. SIGXFSZ must be ignored, or the signal would kill the child before the write could
    // return EFBIG, which is 27. Code 99 would mean that ExtractFiles returned in spite of the
    // limit.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small;
            small.rlim_cur = small.rlim_max = limit - 1;
            setrlimit(RLIMIT_FSIZE, &small);
            ExtractFiles();
            std::exit(99);
        },
        ::testing::ExitedWithCode(EFBIG), "Runtime error 27\\b");
    // Only complete files are ever in place under their names.
    for (const BuiltinFile& file : BuiltinFiles) {
        // Files from the failing one onwards may be absent; those present must be whole.
        if (!fs::exists(root_ / file.name)) continue;
        EXPECT_EQ(fs::file_size(root_ / file.name), file.size) << file.name;
    }
}

TEST_F(BuiltinFilesTest, FirstFailureStopsTheWritingAndKeepsTheFilesBeforeIt)
{
    // A directory where the third file should go: the files before it are
    // written whole, the one after it is never begun.
    fs::create_directory(root_ / "font2.pcx");
    EXPECT_EXIT(
        {
            ExtractFiles();
            std::exit(99);
        },
        ::testing::ExitedWithCode(EISDIR), "Runtime error 21\\b.*font2\\.pcx");
    // The child wrote to the same directory, so its files can be examined here after it has ended.
    for (int i = 0; i < 2; ++i) {
        const BuiltinFile& file = BuiltinFiles[i];
        EXPECT_EQ(ReadAll(root_ / file.name), std::vector<std::uint8_t>(file.bytes, file.bytes + file.size))
            << file.name;
    }
    EXPECT_TRUE(fs::is_directory(root_ / "font2.pcx"));
    EXPECT_FALSE(fs::exists(root_ / "kule.vex"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root_)) ++entries;
    // Two written files and the planted directory.
    EXPECT_EQ(entries, 3u) << "no half-written file is left beside them";
}

// TestDirectory gets the path of a probe file, here "a", and not the directory itself. The third
// path fails because /etc/passwd is a regular file and cannot have entries; the last needs a
// writable /tmp.
TEST(TestDirectoryTest, FailsForEmptyPathsAndPathsThatCannotHoldAFile)
{
    EXPECT_FALSE(TestDirectory(""));
    EXPECT_FALSE(TestDirectory("/nonexistent-directory-for-the-test/a"));
    EXPECT_FALSE(TestDirectory("/etc/passwd/a"));
    EXPECT_TRUE(TestDirectory("/tmp/a"));
}

}  // namespace
