// The terminal video as a user meets it: the demo binary on a pseudo-terminal
// of 80 x 25 and 200 x 60 cells in 24-bit colour, on the real clock, playing
// the twisting tube (the effects before it run unseen first) for a few
// seconds while this program reads and drops what it writes, as a terminal
// that keeps up would. It reports the frames the effect made and the
// terminal drew a second (from --stats) and the CPU the whole program took
// meanwhile, all its threads, in per cent of one core. Run it under
// taskset -c 0,1 for two cores; DEMO_PROGRAM=path runs another build of
// the program in place of this one's, to compare.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double ShowSeconds = 8;
constexpr char AlternateScreenEntry[] = "\x1b[?1049h";

// The CPU seconds a process has taken, user and system, all its threads.
double CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Show {
    double cpuShare = 0;  // of one core
    long frames = 0;
    long drawn = 0;
    double seconds = 0;
};

Show PlayInTerminal(int columns, int rows)
{
    int errorPipe[2];
    if (pipe(errorPipe) != 0) return {};
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string e = *entry;
        if (e.rfind("TERM", 0) != 0 && e.rfind("COLORTERM=", 0) != 0 && e.rfind("TMUX", 0) != 0 &&
            e.rfind("STY=", 0) != 0 && e.rfind("KITTY_WINDOW_ID=", 0) != 0)
            env.push_back(e);
    }
    env.emplace_back("TERM=xterm-256color");
    env.emplace_back("COLORTERM=truecolor");
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        dup2(errorPipe[1], 2);
        close(errorPipe[0]);
        close(errorPipe[1]);
        const char* other = std::getenv("DEMO_PROGRAM");
        const std::string program = other != nullptr ? other : DEMO_BINARY;
        std::vector<std::string> arguments = {program,        "--video=term", "--card=1",
                                              "--audio=none", "--stats",      "--part=twisting-tube"};
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(errorPipe[1]);
    std::string errors;
    std::string tail;
    char buffer[1 << 16];
    bool begun = false;
    bool keyed = false;
    Clock::time_point begin{};
    double cpuAtBegin = 0;
    Show show;
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
        poll(fds, 2, 20);
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0 && !begun) {
                tail.append(buffer, static_cast<std::size_t>(n));
                if (tail.find(AlternateScreenEntry) != std::string::npos) {
                    begun = true;
                    begin = Clock::now();
                    cpuAtBegin = CpuSeconds(child);
                }
                tail.erase(0, tail.size() > 16 ? tail.size() - 16 : 0);
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            const ssize_t n = read(errorPipe[0], buffer, sizeof buffer);
            if (n > 0) errors.append(buffer, static_cast<std::size_t>(n));
        }
        if (begun && !keyed && Clock::now() - begin > std::chrono::duration<double>(ShowSeconds)) {
            const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
            show.cpuShare = (CpuSeconds(child) - cpuAtBegin) / wall;
            keyed = write(master, "x", 1) == 1;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) break;
    }
    for (ssize_t n; (n = read(errorPipe[0], buffer, sizeof buffer)) > 0;)
        errors.append(buffer, static_cast<std::size_t>(n));
    close(errorPipe[0]);
    close(master);
    std::smatch m;
    if (std::regex_search(errors, m, std::regex("twisting tube +([0-9]+) frames +([0-9.]+) s .* ([0-9]+) drawn"))) {
        show.frames = std::stol(m[1]);
        show.seconds = std::stod(m[2]);
        show.drawn = std::stol(m[3]);
    }
    return show;
}

void TerminalShowBench(benchmark::State& state)
{
    Show show;
    for (auto _ : state) {
        show = PlayInTerminal(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        state.SetIterationTime(show.seconds);
    }
    if (show.seconds <= 0) {
        state.SkipWithError("no --stats line for the twisting tube");
        return;
    }
    state.counters["made/s"] = static_cast<double>(show.frames) / show.seconds;
    state.counters["drawn/s"] = static_cast<double>(show.drawn) / show.seconds;
    state.counters["drawn %"] = 100.0 * static_cast<double>(show.drawn) / static_cast<double>(show.frames);
    state.counters["CPU %"] = 100.0 * show.cpuShare;
}
BENCHMARK(TerminalShowBench)->Args({80, 25})->Args({200, 60})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
