// Every way out of the demo: the private temporary directory goes with
// what the run put in it, a directory given with -D keeps the original's
// files, closed standard handles and a FIFO among the built-in files end
// in no hang.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_process.h"
#include "run_demo.h"
#include "virtual_display.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> Silent = {"--video=none", "--audio=none", "--clock=virtual", "--seed=1"};
const std::vector<std::string> BuiltinNames = {"font2.pcx", "gus.mse", "kule.vex", "module.tmp"};

std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

std::vector<std::string> Names(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The run's private directory under base, while the run is at its menu.
fs::path PrivateDirectory(const fs::path& base)
{
    for (const auto& entry : fs::directory_iterator(base)) {
        if (entry.is_directory() && entry.path().filename().string().rfind("demo-", 0) == 0) return entry.path();
    }
    return {};
}

// The module goes once the music is loaded, after the window opened: from
// then on the show plays.
bool ShowStarted(const fs::path& run)
{
    for (int i = 0; i < 200; ++i) {
        if (!fs::exists(run / "module.tmp")) return true;
        poll(nullptr, 0, 50);
    }
    return false;
}

// With a window, SDL loads D-Bus and the X and OpenGL libraries and
// unloads them at its end, with allocations of theirs that LeakSanitizer
// can no longer place; the runs here are about handles and files.
std::vector<std::string> WindowEnvironment(const VirtualDisplay& display)
{
    return {"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0"};
}

struct WayOut {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string keys;  // at the card menu
    int signal;  // then sent, when not 0
    int exitCode;
};

TEST(WayOut, ThePrivateDirectoryGoesWithEverythingInItOnEveryEnd)
{
    const WayOut cases[] = {
        {"a driver the program does not carry", Silent, {}, "2", 0, 0},
        {"no sound device", {"--video=none", "--seed=1"}, {"SDL_AUDIODRIVER=no-such-driver"}, "1", 0, 0},
        {"Ctrl-C at the menu", Silent, {}, "", SIGINT, 128 + SIGINT},
        {"SIGQUIT at the menu", Silent, {}, "", SIGQUIT, 128 + SIGQUIT},
        {"SIGHUP at the menu", Silent, {}, "", SIGHUP, 128 + SIGHUP},
        // The music plays on the real clock: the show is on when it comes.
        {"SIGTERM during the show", {"--video=none", "--audio=none", "--seed=1"}, {}, "1", SIGTERM, 128 + SIGTERM},
        {"a normal end without sound", Silent, {}, "7", 0, 0},
    };
    for (const WayOut& c : cases) {
        ScratchDirectory base;
        std::vector<std::string> environment = c.environment;
        environment.push_back("TMPDIR=" + base.path());
        DemoProcess demo({c.arguments, environment, {}});
        ASSERT_TRUE(demo.WaitForOutput("7. Nosound", 20)) << c.what << "\n" << demo.Output();
        const fs::path run = PrivateDirectory(base.path());
        ASSERT_FALSE(run.empty()) << c.what;
        EXPECT_EQ(Names(run), BuiltinNames) << c.what;
        demo.Write(c.keys);
        if (c.signal != 0) {
            if (c.keys == "1") {
                ASSERT_TRUE(ShowStarted(run)) << c.what;
            }
            demo.Signal(c.signal);
        }
        EXPECT_EQ(demo.Wait(20), c.exitCode) << c.what << "\n" << demo.Output();
        EXPECT_TRUE(base.Files().empty()) << c.what << ": " << run;
    }
}

TEST(WayOut, ADirectoryGivenWithDKeepsTheFilesAsTheOriginalDid)
{
    struct Case {
        const char* what;
        std::string keys;
        int signal;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"a driver the program does not carry", "2", 0, BuiltinNames},
        {"SIGTERM at the menu", "", SIGTERM, BuiltinNames},
        {"a normal end without sound", "7", 0, {"module.tmp"}},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        DemoProcess demo({With(Silent, {"-D", dir.path()}), {}, {}});
        ASSERT_TRUE(demo.WaitForOutput("7. Nosound", 20)) << c.what << "\n" << demo.Output();
        demo.Write(c.keys);
        if (c.signal != 0) demo.Signal(c.signal);
        EXPECT_GE(demo.Wait(20), 0) << c.what;
        EXPECT_EQ(dir.Files(), c.left) << c.what;
    }
}

TEST(WayOut, ALostWindowConnectionEndsWithoutDebris)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb (scripts/install-deps --test installs it)";
    ScratchDirectory base;
    std::vector<std::string> environment = WindowEnvironment(display);
    environment.push_back("TMPDIR=" + base.path());
    DemoProcess demo({{"--audio=none", "--seed=1"}, environment, {}});
    ASSERT_TRUE(demo.WaitForOutput("7. Nosound", 20)) << demo.Output();
    const fs::path run = PrivateDirectory(base.path());
    demo.Write("1");
    ASSERT_TRUE(ShowStarted(run));
    display.Kill();
    // The server's end reaches the program as Xlib's I/O error (exit 1) or,
    // when it was writing to the connection just then, as SIGPIPE on its
    // socket (128 + 13): either way it ends at once and leaves nothing.
    const int code = demo.Wait(20);
    EXPECT_TRUE(code == 1 || code == 128 + SIGPIPE) << code << "\n" << demo.Output();
    EXPECT_TRUE(base.Files().empty());
}

TEST(WayOut, ClosedStandardHandlesAreNoPlaceForTheWindowsConnection)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb (scripts/install-deps --test installs it)";
    struct Case {
        int closed;
        std::vector<std::string> extra;
    };
    const Case cases[] = {{0, {}}, {1, {}}, {2, {"--stats"}}};
    for (const Case& c : cases) {
        ScratchDirectory dir;
        DemoProcess demo({With({"--audio=none", "--clock=virtual", "--seed=1", "-D", dir.path()}, c.extra),
                          WindowEnvironment(display),
                          {c.closed}});
        demo.Write("7");
        EXPECT_EQ(demo.Wait(30), 0) << "standard handle " << c.closed << " closed\n" << demo.Output();
    }
}

TEST(WayOut, AFifoInPlaceOfABuiltinFileIsARuntimeErrorNotAHang)
{
    struct Case {
        const char* file;
        const char* key;  // the menu choice after which the file is read
    };
    const Case cases[] = {{"module.tmp", "1"}, {"gus.mse", "1"}, {"font2.pcx", "7"}};
    for (const Case& c : cases) {
        ScratchDirectory dir;
        DemoProcess demo({With(Silent, {"-D", dir.path()}), {}, {}});
        ASSERT_TRUE(demo.WaitForOutput("7. Nosound", 20)) << demo.Output();
        const std::string path = dir.path() + "/" + c.file;
        fs::remove(path);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        demo.Write(c.key);
        EXPECT_EQ(demo.Wait(20), 22) << c.file << "\n" << demo.Output();
        EXPECT_NE(demo.Output().find("Runtime error 22: " + path + ": Invalid argument\n"), std::string::npos)
            << demo.Output();
    }
}

}  // namespace
