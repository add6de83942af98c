// The program's start as a user meets it, the demo binary itself: --version
// (wall time and peak memory), the whole show headless with and without
// --stats (wall time and peak memory), and exec to the window on screen
// (card 1, no sound; needs a display: run under xvfb-run). Run it under
// taskset -c 0,1 for two cores.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Finished {
    double seconds = 0;
    double peakMegabytes = 0;
    int status = -1;
};

// Starts the demo with the arguments, "1" on its standard input and its
// output dropped.
pid_t StartDemo(const std::vector<std::string>& arguments)
{
    int input[2];
    if (pipe(input) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], 0);
        close(input[0]);
        close(input[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(DEMO_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(DEMO_BINARY, argv.data());
        _exit(127);
    }
    close(input[0]);
    [[maybe_unused]] const ssize_t written = write(input[1], "1", 1);
    close(input[1]);
    return child;
}

Finished Wait(pid_t child, Clock::time_point started)
{
    Finished f;
    rusage usage{};
    wait4(child, &f.status, 0, &usage);
    f.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    f.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024;
    return f;
}

Finished RunDemo(const std::vector<std::string>& arguments)
{
    const Clock::time_point started = Clock::now();
    return Wait(StartDemo(arguments), started);
}

void Report(benchmark::State& state, double seconds, double peak)
{
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = 1000 * seconds / runs;
    state.counters["peak_MB"] = peak;
}

void Version(benchmark::State& state)
{
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        const Finished f = RunDemo({"--version"});
        if (f.status != 0) state.SkipWithError("demo --version failed");
        state.SetIterationTime(f.seconds);
        seconds += f.seconds;
        peak = std::max(peak, f.peakMegabytes);
    }
    Report(state, seconds, peak);
}
BENCHMARK(Version)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Argument 1: with --stats.
void HeadlessShow(benchmark::State& state)
{
    std::vector<std::string> arguments{"--video=none", "--audio=none", "--clock=virtual", "--seed=1"};
    if (state.range(0) != 0) arguments.push_back("--stats");
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        const Finished f = RunDemo(arguments);
        if (f.status != 0) state.SkipWithError("the headless show failed");
        state.SetIterationTime(f.seconds);
        seconds += f.seconds;
        peak = std::max(peak, f.peakMegabytes);
    }
    Report(state, seconds, peak);
}
BENCHMARK(HeadlessShow)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// From exec to the program's window mapped on the display, which the
// first frame is presented into.
void FirstWindowFrame(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        state.SkipWithError("no display (run under xvfb-run)");
        for (auto _ : state) {}
        return;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    double seconds = 0;
    for (auto _ : state) {
        XSync(display, True);
        const Clock::time_point started = Clock::now();
        const pid_t child = StartDemo({"--card=1", "--audio=none", "--seed=1"});
        bool mapped = false;
        while (!mapped && std::chrono::duration<double>(Clock::now() - started).count() < 10) {
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            if (XPending(display) == 0) poll(&p, 1, 1);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == MapNotify) mapped = true;
            }
        }
        const double toWindow = std::chrono::duration<double>(Clock::now() - started).count();
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        if (!mapped) state.SkipWithError("no window was mapped");
        state.SetIterationTime(toWindow);
        seconds += toWindow;
    }
    XCloseDisplay(display);
    state.counters["ms"] = 1000 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(FirstWindowFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
