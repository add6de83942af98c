// The whole show recorded to .mp4 at the default 1440 x 1080, as a user
// would run it: the demo binary, card 1, no window. Reports the speed as a
// multiple of real time and the cores it had (run it under taskset to
// give it fewer).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The demo's exit code; its standard error into err.
int RecordShow(const std::string& file, const std::string& errPath)
{
    int input[2];
    if (pipe(input) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], 0);
        close(input[0]);
        close(input[1]);
        dup2(open("/dev/null", O_WRONLY), 1);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        const std::string record = "--record=" + file;
        execl(DEMO_BINARY, DEMO_BINARY, "--video=none", "--seed=1", record.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    [[maybe_unused]] const ssize_t written = write(input[1], "1", 1);
    close(input[1]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RecordWholeShowToMp4(benchmark::State& state)
{
    char pattern[] = "/tmp/demo-record-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string file = dir + "/show.mp4";
    const std::string err = dir + "/stderr";
    double showSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int code = RecordShow(file, err);
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::ifstream text(err);
        std::stringstream lines;
        lines << text.rdbuf();
        const std::string summary = lines.str();
        const std::size_t at = summary.find("Recorded ");
        if (code != 0 || at == std::string::npos) {
            state.SkipWithError(("the recording failed: " + summary).c_str());
            break;
        }
        showSeconds = std::stod(summary.substr(at + 9)) / 60.0;
        state.SetIterationTime(wallSeconds);
    }
    cpu_set_t cpus;
    sched_getaffinity(0, sizeof cpus, &cpus);
    state.counters["show_s"] = showSeconds;
    state.counters["x_real_time"] = wallSeconds > 0 ? showSeconds / wallSeconds : 0;
    state.counters["cores"] = CPU_COUNT(&cpus);
    std::error_code missing;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file, missing)) / 1e6;
    std::filesystem::remove_all(dir);
}
BENCHMARK(RecordWholeShowToMp4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
