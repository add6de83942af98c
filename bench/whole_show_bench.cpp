// The whole show in-process, as `--video=none --audio=none --clock=virtual
// --seed=1` plays it with the first sound card: set-up, precalculation and
// every effect until the song wraps. Reports how many times faster than
// real time it runs and, beside a 64000-byte memcpy timed in the same run,
// each effect's mean frame cost as a multiple of that copy and its time in
// a show; beside them the time from the start to the first frame shown,
// and the precalculation's. With the argument stats:1, as with --stats:
// every frame checksummed (the checksum is on for the rest of the program).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "driver/part_sequence.h"
#include "driver/run_setup.h"
#include "engine/scene_arrays.h"
#include "gfx/block_store.h"
#include "parts/part_stats.h"
#include "platform/display.h"
#include "platform/frame_watch.h"
#include "platform/keyboard.h"
#include "sound/music.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// What the end screen gives back, without its text and its exit.
void FreeShow(const std::string& dir)
{
    StopMusic();
    ReleaseSound();
    for (Page** page : {&PageD, &PageC, &PageB, &PageA}) FreePage(*page);
    UninstallEngine();
    FreeTexture(TexPage);
    for (std::uint16_t* block : TableBlocks) XmsFree(*block);
    std::filesystem::remove_all(dir);
}

std::string CounterName(std::string effect, const char* unit)
{
    std::replace(effect.begin(), effect.end(), ' ', '_');
    return effect + unit;
}

// When the first frame of a run was presented.
struct FirstFrame {
    bool seen = false;
    Clock::time_point at;
};

void WholeShow(benchmark::State& state)
{
    if (state.range(0) != 0) EnablePartStats();
    ClearPartStats();
    double showSeconds = 0, runSeconds = 0, precalcSeconds = 0, firstFrameSeconds = 0;
    for (auto _ : state) {
        FirstFrame first;
        const FrameWatch watching(
            [](const PresentedFrame&, void* context) {
                auto& f = *static_cast<FirstFrame*>(context);
                if (!f.seen) f = {true, Clock::now()};
            },
            &first, WatchedParts::Indices);
        const Clock::time_point start = Clock::now();
        StartHeadless();
        SetConsoleMirror(ConsoleMirror::None, 2);
        NoSound = false;
        InitEngine();
        ForgetXmsManager();
        const std::string dir = ExtractFilesToTempDir("whole-show-bench");
        RunSetup();
        const Clock::time_point precalc = Clock::now();
        Precalculate();
        precalcSeconds += Seconds(precalc);
        PushKey('1');
        RunPartSequence();
        showSeconds += ClockSeconds();
        runSeconds += Seconds(start);
        firstFrameSeconds += std::chrono::duration<double>(first.at - start).count();
        state.SetIterationTime(Seconds(start));
        FreeShow(dir);
    }
    const double memcpy = MemcpySeconds();
    state.counters["realtime_multiple"] = showSeconds / runSeconds;
    state.counters["show_s"] = showSeconds / static_cast<double>(state.iterations());
    state.counters["precalc_ms"] = 1000 * precalcSeconds / static_cast<double>(state.iterations());
    state.counters["first_frame_ms"] = 1000 * firstFrameSeconds / static_cast<double>(state.iterations());
    state.counters["memcpy_us"] = 1e6 * memcpy;
    // Each effect's share of the run: its frames a show and their time.
    for (const PartFrameCost& cost : PartFrameCosts()) {
        state.counters[CounterName(cost.name, "_memcpys")] = cost.meanSeconds / memcpy;
        state.counters[CounterName(cost.name, "_ms")] =
            1000 * cost.meanSeconds * static_cast<double>(cost.frames) / static_cast<double>(state.iterations());
    }
    state.counters["run_ms"] = 1000 * runSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(WholeShow)->ArgName("stats")->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
