// The scripts a user starts with: scripts/run-demo runs the demo in the
// caller's directory, scripts/serve-web takes a port number and nothing
// else. Nothing is built or served here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "run_demo.h"

namespace {

const std::filesystem::path SourceRoot = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

struct ScriptRun {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Runs a shell command line in the directory, with no input; a script that
// would serve or build instead of ending is stopped after a few seconds.
ScriptRun RunIn(const std::string& directory, const std::string& command)
{
    const std::string line = "cd '" + directory + "' && timeout 20 " + command + " </dev/null 2>&1";
    ScriptRun run;
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Script(const char* name)
{
    // Appended piece by piece: gcc 12's -Wrestrict misreads "'" + string&& at -O3.
    std::string quoted = "'";
    quoted += (SourceRoot / "scripts" / name).string();
    quoted += '\'';
    return quoted;
}

}  // namespace

TEST(Scripts, RunDemoKeepsTheCallersDirectoryForRelativeNames)
{
    constexpr const char* Folder = "run-demo-caller-folder";
    constexpr const char* Recording = "run-demo-caller.mkv";
    ASSERT_FALSE(std::filesystem::exists(SourceRoot / Folder));
    ASSERT_FALSE(std::filesystem::exists(SourceRoot / Recording));
    ScratchDirectory caller;
    std::filesystem::create_directory(std::filesystem::path(caller.path()) / Folder);

    // Card 7 shows one frame of each effect: a short show and a short recording.
    const ScriptRun run = RunIn(caller.path(),
                                std::string("env DEMO_PROGRAM='") + DEMO_BINARY + "' " + Script("run-demo") +
                                    " --video=none --audio=none --clock=virtual --card=7 -D " + Folder +
                                    " --record=" + Recording + " --record-size=320x200");
    const bool leftInRepository = std::filesystem::exists(SourceRoot / Recording);
    std::filesystem::remove(SourceRoot / Recording);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("does not exist"), std::string::npos) << "-D " << Folder << " is the caller's";
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(caller.path()) / Recording)) << run.output;
    EXPECT_FALSE(leftInRepository);
}

TEST(Scripts, ServeWebRefusesAnythingButAPortNumber)
{
    ScratchDirectory caller;
    for (const char* arguments :
         {"--bind=::1", "::1", "0", "65536", "080", "8000x", "-h", "''", "8000 8001", "'8000 '", "1e3"}) {
        const ScriptRun run = RunIn(caller.path(), Script("serve-web") + " " + arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments << ": " << run.output;
        EXPECT_EQ(run.output.rfind("Usage: scripts/serve-web [PORT]\n", 0), 0u) << arguments << ": " << run.output;
        EXPECT_NE(run.output.find("PORT 1 to 65535"), std::string::npos) << arguments;
        EXPECT_NE(run.output.find("http://127.0.0.1:PORT/"), std::string::npos) << arguments;
    }
}
