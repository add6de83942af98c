// The whole show recorded to every format, as a user would run it: the
// demo binary, card 1, no window, seed 1. Reports each file's speed as a
// multiple of real time, its size and bit rate and the cores it had (run
// it under taskset to give it fewer). The exact archive (.avi) is recorded
// first; with ffmpeg on the PATH every other file is compared with it,
// enlarged by whole factors to the file's size: the mean Y-SSIM and PSNR
// of the show and of each effect, which is the README's table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The files of one run of the benchmark, removed at the end.
struct Scratch {
    std::string dir;
    Scratch()
    {
        char pattern[] = "/tmp/demo-record-bench-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~Scratch() { fs::remove_all(dir); }
};
Scratch& Files()
{
    static Scratch scratch;
    return scratch;
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs a program with standard output to /dev/null and standard error to
// errPath; its exit code. The keys' pipe stays open until it ends, so that
// only the show's end ends the recording.
int Run(const std::vector<std::string>& args, const std::string& errPath)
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
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(input[0]);
    int status = 0;
    waitpid(child, &status, 0);
    close(input[1]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The effects in the order they play and their frames, from --stats.
std::vector<std::pair<std::string, int>> EffectFrames(const std::string& report)
{
    std::vector<std::pair<std::string, int>> effects;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(" frames ");
        if (at == std::string::npos || line.rfind("Recorded", 0) == 0) continue;
        const std::size_t count = line.find_last_of(' ', at - 1) + 1;
        std::string name = line.substr(0, line.find("  "));
        effects.emplace_back(name, std::stoi(line.substr(count, at - count)));
    }
    return effects;
}

double Psnr(double mse)
{
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

// Y-SSIM and PSNR of every frame of file against the archive enlarged to
// width x height, by ffmpeg's ssim and psnr filters; false without ffmpeg.
bool CompareFrames(const std::string& file, const std::string& archive, int width, int height,
                   std::vector<double>& ssim, std::vector<double>& mse)
{
    const std::string ssimLog = file + ".ssim", psnrLog = file + ".psnr";
    const std::string size = std::to_string(width) + ":" + std::to_string(height);
    // Both at one frame per tick, so that the filters pair them frame by
    // frame; the archive's indices through their palette first, as the
    // recorder converts them (libswscale's own way from 8-bit indices to
    // YUV weighs the colours differently).
    const std::string graph = "[1:v]settb=1/60,setpts=N,format=bgr0,scale=" + size +
        ":flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p,split[r1][r2];"
        "[0:v]settb=1/60,setpts=N,format=yuv420p,split[a][b];"
        "[a][r1]ssim=stats_file=" +
        ssimLog + ";[b][r2]psnr=stats_file=" + psnrLog;
    if (Run({"ffmpeg", "-v", "error", "-i", file, "-i", archive, "-lavfi", graph, "-f", "null", "-"},
            file + ".ffmpeg") != 0) {
        return false;
    }
    std::ifstream ssimLines(ssimLog), psnrLines(psnrLog);
    for (std::string line; std::getline(ssimLines, line);) {
        ssim.push_back(std::stod(line.substr(line.find("Y:") + 2)));
    }
    for (std::string line; std::getline(psnrLines, line);) {
        mse.push_back(std::stod(line.substr(line.find("mse_y:") + 6)));
    }
    return !ssim.empty() && ssim.size() == mse.size();
}

void ReportQuality(benchmark::State& state, const std::string& label, const std::vector<double>& ssim,
                   const std::vector<double>& mse, const std::vector<std::pair<std::string, int>>& effects)
{
    auto mean = [](const std::vector<double>& v, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += v[i];
        return to > from ? sum / static_cast<double>(to - from) : 0;
    };
    state.counters["Y_SSIM"] = mean(ssim, 0, ssim.size());
    state.counters["PSNR_dB"] = Psnr(mean(mse, 0, mse.size()));
    double worst = 1;
    std::size_t from = 0;
    std::printf("%s: Y-SSIM and PSNR per effect\n", label.c_str());
    for (const auto& [name, frames] : effects) {
        const std::size_t to = std::min(ssim.size(), from + static_cast<std::size_t>(frames));
        const double effectSsim = mean(ssim, from, to);
        worst = std::min(worst, effectSsim);
        std::printf("  %-16s %.4f  %.2f dB\n", name.c_str(), effectSsim, Psnr(mean(mse, from, to)));
        from = to;
    }
    state.counters["worst_effect_Y_SSIM"] = worst;
}

// The archive's file and its effects' frames, once it is recorded.
std::string archiveFile;
std::vector<std::pair<std::string, int>> archiveEffects;

void RecordWholeShow(benchmark::State& state, const std::string& name, const std::string& size)
{
    const std::string file = Files().dir + "/" + name;
    const std::string err = file + ".stderr";
    std::vector<std::string> args = {DEMO_BINARY, "--video=none", "--seed=1",
                                     "--card=1",  "--stats",      "--record=" + file};
    if (!size.empty()) args.push_back("--record-size=" + size);
    double showSeconds = 0;
    double wallSeconds = 0;
    std::string report;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int code = Run(args, err);
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report = ReadText(err);
        const std::size_t at = report.find("Recorded ");
        if (code != 0 || at == std::string::npos) {
            state.SkipWithError(("the recording failed: " + report).c_str());
            return;
        }
        showSeconds = std::stod(report.substr(at + 9)) / 60.0;
        state.SetIterationTime(wallSeconds);
    }
    cpu_set_t cpus;
    sched_getaffinity(0, sizeof cpus, &cpus);
    const double bytes = static_cast<double>(fs::file_size(file));
    state.counters["show_s"] = showSeconds;
    state.counters["x_real_time"] = wallSeconds > 0 ? showSeconds / wallSeconds : 0;
    state.counters["cores"] = CPU_COUNT(&cpus);
    state.counters["MB"] = bytes / 1e6;
    state.counters["Mbit_s"] = showSeconds > 0 ? bytes * 8 / showSeconds / 1e6 : 0;

    if (name.ends_with(".avi")) {
        archiveFile = file;
        archiveEffects = EffectFrames(report);
        return;
    }
    const std::string shape = size.empty() ? "1600x1200" : size;
    const int width = std::stoi(shape.substr(0, shape.find('x')));
    const int height = std::stoi(shape.substr(shape.find('x') + 1));
    std::vector<double> ssim, mse;
    if (!archiveFile.empty() && CompareFrames(file, archiveFile, width, height, ssim, mse)) {
        ReportQuality(state, name + " at " + shape, ssim, mse, archiveEffects);
    }
    fs::remove(file);
}

void Archive(benchmark::State& state)
{
    RecordWholeShow(state, "show.avi", "");
}
void Mp4(benchmark::State& state)
{
    RecordWholeShow(state, "show.mp4", "");
}
void Webm(benchmark::State& state)
{
    RecordWholeShow(state, "show.webm", "");
}
void Lossless(benchmark::State& state)
{
    RecordWholeShow(state, "show.mkv", "");
}
void LosslessAtTheFramesSize(benchmark::State& state)
{
    RecordWholeShow(state, "show-320x200.mkv", "320x200");
}
void Mp4ForVideoSites(benchmark::State& state)
{
    RecordWholeShow(state, "show-3200x2400.mp4", "3200x2400");
}

// The archive first: the others are measured against it.
BENCHMARK(Archive)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Mp4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Webm)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Lossless)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(LosslessAtTheFramesSize)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Mp4ForVideoSites)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
