// The modules that only one output needs: a run loads libchafa and FFmpeg
// only with the output that uses them (the dynamic loader's own account,
// LD_DEBUG=files, names every object it opens), and a program whose module
// is missing says so in one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run_demo.h"

namespace {

const std::vector<std::string> Headless = {"--video=none", "--audio=none", "--clock=virtual", "--seed=1"};

struct LoadCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<const char*> loaded;
    std::vector<const char*> notLoaded;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.what;
}

class ModuleLoading : public testing::TestWithParam<LoadCase> {};

TEST_P(ModuleLoading, OnlyTheOutputsInUseLoadTheirLibraries)
{
    const LoadCase& c = GetParam();
    ScratchDirectory dir;
    std::vector<std::string> arguments = Headless;
    arguments.insert(arguments.end(), {"--part=9", "-D", dir.path()});
    for (const std::string& a : c.arguments) arguments.push_back(a == "FILE.mov" ? dir.path() + "/show.mov" : a);
    const DemoRun run = RunDemo(arguments, "1", {"LD_DEBUG=files"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
    // The loader's lines name each object it opens ("file=libxmp.so.4 [0];
    // needed by ..."), a module by its path.
    ASSERT_NE(run.err.find("file=libxmp"), std::string::npos) << "LD_DEBUG=files gave no account";
    for (const char* name : c.loaded) EXPECT_NE(run.err.find(name), std::string::npos) << name;
    for (const char* name : c.notLoaded) EXPECT_EQ(run.err.find(name), std::string::npos) << name;
}

const LoadCase Cases[] = {
    {"a headless show",
     {},
     0,
     {},
     {"demo_term", "demo_recorder", "libchafa", "libavcodec", "libavformat", "libswscale"}},
    // The recorder's module answers the command line's question about the
    // file, here with its refusal of an extension it has no format for.
    {"a recording asked for", {"--record=FILE.mov"}, 2, {"demo_recorder", "libavcodec"}, {"demo_term", "libchafa"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, ModuleLoading, testing::ValuesIn(Cases));

// The output of a command's standard output and error, and its exit code.
std::string Captured(const std::string& command, int& exitCode)
{
    std::string text;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int status = pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return text;
}

TEST(ModuleLoading, AProgramWithoutItsModulesRefusesARecordingInOneLineAndStillPlays)
{
    ScratchDirectory dir;
    std::filesystem::create_directory(dir.path() + "/bin");
    const std::string program = dir.path() + "/bin/demo";
    std::filesystem::copy_file(DEMO_BINARY, program);
    int exitCode = -1;
    const std::string refused = Captured(program + " --record=" + dir.path() + "/show.mkv", exitCode);
    EXPECT_EQ(exitCode, 2) << refused;
    EXPECT_EQ(refused.rfind("demo: cannot record to \"" + dir.path() + "/show.mkv\": cannot load the recorder: " +
                                dir.path() + "/bin/../lib/demo/demo_recorder.so: ",
                            0),
              0u)
        << refused;
    EXPECT_EQ(refused.find('\n'), refused.size() - 1) << refused;
    const std::string played = Captured(
        "printf 1 | " + program + " --video=none --audio=none --clock=virtual --part=9 -D " + dir.path(), exitCode);
    EXPECT_EQ(exitCode, 0) << played;
}

}  // namespace
