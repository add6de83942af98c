// The option loop: which settings each command line gives, and the ends
// it takes on its errors.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/halt.h"

namespace fs = std::filesystem;

namespace {

// Runs the loop over "demo" followed by the arguments.
void RunOptionLoop(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    static char program[] = "demo";
    argv.push_back(program);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ReadOptions(static_cast<int>(argv.size()) - 1, argv.data());
}

// Each test runs in a fresh directory holding the directories "T", "-h"
// and "-s", so that arguments can name them relative to it.
class OptionLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/options-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        for (const char* name : {"T", "-h", "-s"}) fs::create_directory(root_ / name);
        previous_ = fs::current_path();
        fs::current_path(root_);
        TempDir = ShortString();
        AutoDetect = true;
        SetConsoleMirror(ConsoleMirror::Stream, 2);  // death tests read stderr
    }
    void TearDown() override
    {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    fs::path root_;
    fs::path previous_;
};

struct LoopCase {
    std::vector<std::string> arguments;
    std::string tempDir;
    bool autoDetect;
};

TEST_F(OptionLoop, SettingsFollowTheArgumentsInTheirOrder)
{
    const LoopCase cases[] = {
        {{}, "", true},
        {{"-D", "T"}, "T/", true},
        {{"-D", "T/"}, "T/", true},
        {{"-S", "-D", "T", "-h"}, "T/", false},
        {{"-s"}, "", false},
        {{"/S"}, "", false},
        {{"?"}, "", false},
        {{"-?"}, "", false},
        {{"/?"}, "", false},
        {{"-H"}, "", false},
        // A directory argument is tested against the "-H" group only.
        {{"-D", "-h"}, "-h/", false},
        {{"-D", "-s"}, "-s/", true},
        // Each "-D" is applied and tested in turn; the last one wins.
        {{"-D", "T", "-D", "-s"}, "-s/", true},
        // Other cases of the forms and the long options are passed over.
        {{"/txvo", "/TXVO", "-x", "--video=none", "--seed=1"}, "", true},
        {{"-D", "T", "/txvo"}, "T/", true},
    };
    for (const LoopCase& c : cases) {
        TempDir = ShortString();
        AutoDetect = true;
        RunOptionLoop(c.arguments);
        std::string joined;
        for (const std::string& a : c.arguments) joined += a + " ";
        EXPECT_EQ(TempDir.str(), c.tempDir) << joined;
        EXPECT_EQ(AutoDetect, c.autoDetect) << joined;
    }
}

TEST_F(OptionLoop, ExistingProbeFileKeepsItsContents)
{
    std::ofstream(root_ / "T" / "a") << "keep me";
    RunOptionLoop({"-D", "T"});
    EXPECT_EQ(TempDir.str(), "T/");
    std::ifstream in(root_ / "T" / "a");
    std::string contents;
    std::getline(in, contents);
    EXPECT_EQ(contents, "keep me");
}

TEST_F(OptionLoop, ProbeFileIsRemovedAfterTheTest)
{
    RunOptionLoop({"-D", "T"});
    EXPECT_FALSE(fs::exists(root_ / "T" / "a"));
}

struct EndCase {
    std::vector<std::string> arguments;
    int code;
    std::string output;  // regular expression over what the console wrote
};

TEST_F(OptionLoop, ErrorsAndTheGreetingEndTheProgram)
{
    const std::string longName(300, 'x');
    const EndCase cases[] = {
        {{"-D"}, 100, "You must spesify where temporary files should be stored!!\n$"},
        {{"-D", "T", "-D"}, 100, "You must spesify where temporary files should be stored!!\n$"},
        // An empty name is no directory: it would make TempDir the root.
        {{"-D", ""}, 100, "You must spesify where temporary files should be stored!!\n$"},
        {{"-D", "T", "-D", ""}, 100, "You must spesify where temporary files should be stored!!\n$"},
        {{"-D", "NOWHERE"}, 200, "^NOWHERE/\nBiip\\.\\.\\.\\. wRoNg! that directory or drive does not exist!\n$"},
        {{"-D", "T", "-D", "T/NOWHERE/"}, 200, "T/NOWHERE/\nBiip"},
        {{"/TxVo"}, 0, "^TxVo32 sends his LoVe\n$"},
        {{"-D", "T", "-TxVo"}, 0, "^TxVo32 sends his LoVe\n$"},
        {{"-TxVo", "-D"}, 0, "TxVo32 sends his LoVe"},
        // A consumed directory is neither a greeting nor another "-D".
        {{"-D", "/TxVo"}, 200, "^/TxVo/\nBiip"},
        {{"-D", "-TxVo"}, 200, "^-TxVo/\nBiip"},
        {{"-D", "-D"}, 200, "^-D/\nBiip"},
        // A directory that leaves no room for the file names behind it.
        {{"-D", longName}, 200, "Biip"},
    };
    for (const EndCase& c : cases) {
        EXPECT_EXIT(
            {
                RunOptionLoop(c.arguments);
                FlushConsole();
                std::exit(99);
            },
            ::testing::ExitedWithCode(c.code), c.output)
            << c.arguments.size() << " arguments, first " << c.arguments[0];
    }
}

TEST_F(OptionLoop, OverlongDirectoryIsCutBeforeItIsTested)
{
    // 300 characters of an existing path: cut to 255, the test must fail
    // instead of writing every file to one cut-off name.
    std::string path = "T/" + std::string(298, 'y');
    EXPECT_EXIT(
        {
            AddExitHandler([] { std::fprintf(stderr, "[%zu %.3s]", TempDir.size(), TempDir.view().data()); });
            RunOptionLoop({"-D", path});
            std::exit(99);
        },
        ::testing::ExitedWithCode(200), "Biip.*\\[255 T/y");
}

// An existing directory below the test's own whose relative name is
// exactly length characters long.
std::string MakeDirectoryOfLength(std::size_t length)
{
    std::string path = "T";
    while (path.size() < length) {
        const std::size_t part = std::min<std::size_t>(100, length - path.size() - 1);
        path += '/';
        path.append(part == 0 ? 1 : part, 'd');
    }
    fs::create_directories(path);
    return path;
}

TEST_F(OptionLoop, ExistingDirectoryPassesOnlyWhileTheLongestFileNameFits)
{
    // TempDir + "module.tmp" must fit in 255 characters: the directory and
    // its separator in 245.
    const std::string fits = MakeDirectoryOfLength(244);
    ASSERT_EQ(fits.size(), 244u);
    RunOptionLoop({"-D", fits});
    EXPECT_EQ(TempDir.str(), fits + "/");
    EXPECT_EQ(TempDir.size() + std::string("module.tmp").size(), 255u);

    const std::string tooLong = MakeDirectoryOfLength(245);
    ASSERT_EQ(tooLong.size(), 245u);
    ASSERT_TRUE(fs::is_directory(tooLong));
    EXPECT_EXIT(
        {
            RunOptionLoop({"-D", tooLong});
            std::exit(99);
        },
        ::testing::ExitedWithCode(200), "^" + tooLong + "/\nBiip");
}

TEST_F(OptionLoop, ErrorsClearTheScreenFirst)
{
    // The exit handler reports the console's first two rows: the banner and
    // the count are gone, the message stands on the first row.
    const EndCase cases[] = {
        {{"-D", "NOWHERE"}, 200, "^\\[NOWHERE/\\]\\[Biip\\.\\.\\.\\. wRoNg!"},
        {{"-D", "T", "-D"}, 100, "^\\[You must spesify where temporary files should be stored!!\\]\\[\\]$"},
    };
    for (const EndCase& c : cases) {
        EXPECT_EXIT(
            {
                SetConsoleMirror(ConsoleMirror::None, -1);
                WriteLine("banner");
                WriteLine("3");
                AddExitHandler([] {
                    std::fprintf(stderr, "[%s][%s]", std::string(ConsoleRowText(1)).c_str(),
                                 std::string(ConsoleRowText(2)).c_str());
                });
                RunOptionLoop(c.arguments);
            },
            ::testing::ExitedWithCode(c.code), c.output)
            << "code " << c.code;
    }
}

}  // namespace
