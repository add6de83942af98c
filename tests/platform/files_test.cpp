// Files: names without regard to case, rename-writes, the runtime errors.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/console.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so a test that expects contents still fails.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test an empty directory of its own and removes it with all it holds afterwards, so
// that names and entry counts never depend on another test.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it made over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/platform-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        SetConsoleMirror(ConsoleMirror::Stream, 2);  // death tests read stderr
    }
    void TearDown() override
    {
        SetConsoleMirror(ConsoleMirror::None, -1);
        fs::remove_all(root_);
    }
    std::string At(const char* name) const { return (root_ / name).string(); }
    // The temporary stream closes at the end of the statement, so the contents are in the file
    // before the next line of a test looks for it.
    void Make(const char* name, const std::string& contents) const { std::ofstream(root_ / name) << contents; }
    // Counts what lies directly in the directory, which also shows a temporary file that a write
    // left behind.
    std::size_t Entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(root_), fs::directory_iterator()));
    }
    fs::path root_;
};

TEST_F(FilesTest, NamesAreFoundWithoutRegardToCaseExactMatchFirst)
{
    Make("gus.mse", "driver");
    // Font and font side by side need a file system that tells case apart.
    Make("Font", "upper");
    Make("font", "lower");
    EXPECT_EQ(ResolveFileName(At("GUS.MSE")), At("gus.mse"));
    EXPECT_EQ(ResolveFileName(At("gus.mse")), At("gus.mse"));
    EXPECT_EQ(ResolveFileName(At("font")), At("font"));
    EXPECT_EQ(ResolveFileName(At("Font")), At("Font"));
    // Neither file matches exactly, and F (0x46) sorts before f (0x66).
    EXPECT_EQ(ResolveFileName(At("FONT")), At("Font")) << "of two case matches the first in byte order";
    // A name without a match comes back as it was given, so that a caller can go on to create it.
    EXPECT_EQ(ResolveFileName(At("missing")), At("missing"));
    EXPECT_EQ(ResolveFileName(""), "");
}

TEST_F(FilesTest, FileExistsForFilesInAnyCaseButNotDirectories)
{
    Make("kule.vex", "x");
    fs::create_directory(root_ / "sub");
    EXPECT_TRUE(FileExists(At("KULE.VEX")));
    EXPECT_FALSE(FileExists(At("kule.ve")));
    EXPECT_FALSE(FileExists(At("sub")));
    EXPECT_FALSE(FileExists(""));
}

// A FIFO would block the open until a writer comes, a device every read;
// both are refused at once with the runtime's line.
TEST_F(FilesTest, WhatIsNeitherFileNorDirectoryIsARuntimeErrorNotAWait)
{
    ASSERT_EQ(mkfifo(At("module.tmp").c_str(), 0600), 0);
    // Death tests run the test afresh, in a directory of their own.
    const std::string fifo = "^Runtime error 22: /tmp/platform-files-.*/module\\.tmp: Invalid argument\n$";
    EXPECT_EXIT(FileExists(At("MODULE.TMP")), ::testing::ExitedWithCode(EINVAL), fifo);
    EXPECT_EXIT(InputFile().Open(At("module.tmp")), ::testing::ExitedWithCode(EINVAL), fifo);
    EXPECT_EXIT(InputFile().Open("/dev/zero"), ::testing::ExitedWithCode(EINVAL),
                "^Runtime error 22: /dev/zero: Invalid argument\n$");
    fs::create_directory(root_ / "sub");
    InputFile directory;
    // A directory does not halt the program: Open returns false and leaves the reason in errno.
    EXPECT_FALSE(directory.Open(At("sub")));
    EXPECT_EQ(errno, EISDIR);
}

TEST_F(FilesTest, ProbeCreatesAndDeletesOrLeavesAnExistingFileAlone)
{
    // Created means that the file could be made; the next line checks that the probe took it away
    // again.
    EXPECT_EQ(ProbeFile(At("a")), ProbeResult::Created);
    EXPECT_FALSE(fs::exists(root_ / "a"));
    Make("A", "keep me");
    // The probe asks for a and must find A. If it compared case, it would report Created here.
    EXPECT_EQ(ProbeFile(At("a")), ProbeResult::AlreadyThere);
    EXPECT_EQ(ReadAll(root_ / "A"), "keep me");
    // The directory gone does not exist, so nothing can be created in it.
    EXPECT_EQ(ProbeFile(At("gone/a")), ProbeResult::Failed);
    EXPECT_EQ(ProbeFile(""), ProbeResult::Failed);
}

TEST_F(FilesTest, WholeFileWriteReplacesAFileOfAnyCaseWithExactlyTheBytes)
{
    Make("gus.mse", "an older and longer file");
    // A zero byte and 0xFF would show a write that stops at a terminator or treats the data as
    // text. The old contents are longer than these five bytes, so a leftover tail would show too.
    const std::uint8_t bytes[] = {0, 1, 2, 0xFF, 'x'};
    WriteWholeFileOrHalt(At("GUS.MSE"), bytes, sizeof bytes);
    EXPECT_EQ(ReadAll(root_ / "gus.mse"), std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    EXPECT_EQ(Entries(), 1u) << "no second file and no temporary file left";
}

TEST_F(FilesTest, WholeFileWriteReplacesAPlantedLinkAndLeavesItsTargetAlone)
{
    Make("victim", "precious");
    // Opening font2.pcx for writing in place would follow the link and overwrite victim; renaming
    // a finished file over the name replaces the link itself.
    fs::create_symlink(root_ / "victim", root_ / "font2.pcx");
    const std::uint8_t bytes[] = {'P', 'C', 'X'};
    WriteWholeFileOrHalt(At("font2.pcx"), bytes, sizeof bytes);
    EXPECT_FALSE(fs::is_symlink(root_ / "font2.pcx"));
    EXPECT_EQ(ReadAll(root_ / "font2.pcx"), "PCX");
    EXPECT_EQ(ReadAll(root_ / "victim"), "precious");
}

TEST_F(FilesTest, WholeFileWriteIntoAMissingDirectoryIsARuntimeError)
{
    const std::uint8_t byte = 0;
    // ENOENT is 2 and serves both as the exit code and as the number in the message.
    EXPECT_EXIT(WriteWholeFileOrHalt(At("gone/module.tmp"), &byte, 1), ::testing::ExitedWithCode(ENOENT),
                "Runtime error 2: /tmp/platform-files-.*/gone/module\\.tmp: No such file or directory");
}

TEST_F(FilesTest, DeleteFindsTheNameInAnyCase)
{
    Make("Module.TMP", "x");
    EXPECT_TRUE(DeleteFile(At("module.tmp")));
    EXPECT_FALSE(fs::exists(root_ / "Module.TMP"));
    EXPECT_FALSE(DeleteFile(At("module.tmp")));
    // The file is gone by now, which plain DeleteFile reports as false and this variant turns into
    // the end of the program.
    EXPECT_EXIT(DeleteFileOrHalt(At("module.tmp")), ::testing::ExitedWithCode(ENOENT),
                "Runtime error 2: .*module\\.tmp");
}

TEST_F(FilesTest, InputFileReadsInBlocksSeeksAndKnowsItsEnd)
{
    Make("data", "0123456789");
    InputFile file;
    ASSERT_TRUE(file.Open(At("DATA")));
    // Path gives the name as found on disk, not as it was asked for.
    EXPECT_EQ(file.Path(), At("data"));
    EXPECT_EQ(file.SizeOrHalt(), 10u);
    char block[4] = {};
    file.ReadExactOrHalt(block, 4);
    EXPECT_EQ(std::string(block, 4), "0123");
    file.SeekOrHalt(8);
    EXPECT_FALSE(file.AtEnd());
    // From offset 8 of 10 only two bytes are left. ReadOrHalt returns that count and does not
    // treat a short read as an error, unlike ReadExactOrHalt.
    EXPECT_EQ(file.ReadOrHalt(block, 4), 2u);
    EXPECT_EQ(std::string(block, 2), "89");
    EXPECT_TRUE(file.AtEnd());
    file.CloseOrHalt();
    EXPECT_FALSE(file.Open(At("nothing")));
    EXPECT_FALSE(file.Open(root_.string()));
}

TEST_F(FilesTest, ShortReadIsRuntimeError100)
{
    Make("short", "abc");
    // The file is opened inside the statement, so the halt happens in the death test's own
    // process. Three bytes cannot fill the eight asked for, and the exit code is the runtime's own
    // 100, not an errno value.
    EXPECT_EXIT(
        {
            InputFile file;
            file.OpenOrHalt(At("short"));
            char block[8];
            file.ReadExactOrHalt(block, 8);
        },
        ::testing::ExitedWithCode(100), "Runtime error 100: .*short: Disk read error");
}

TEST_F(FilesTest, OpeningAMissingFileIsARuntimeError)
{
    EXPECT_EXIT(
        {
            InputFile file;
            file.OpenOrHalt(At("absent.pcx"));
        },
        ::testing::ExitedWithCode(ENOENT), "Runtime error 2: .*absent\\.pcx");
}

}  // namespace
