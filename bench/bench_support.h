// Set-up shared by the benchmarks: the platform started without a window,
// sound card or real clock; the pages taken; the built-in files in a fresh
// directory; and the run's own tables, made by the run's own stages.
// Header-only: every benchmark is a program of its own.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "driver/builtin_files.h"
#include "driver/command_line.h"
#include "driver/precalculate.h"
#include "driver/run_setup.h"
#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "gfx/pages.h"
#include "platform/console.h"
#include "platform/platform_start.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

// The seed is the run set-up's, so the tables are the same on every run.
inline void StartHeadless()
{
    const RunSettings settings{.video = "none", .audio = AudioBackend::None, .virtualClock = true, .seed = 1};
    KeepDriverSettings(settings);
    StartPlatform(settings);
}

// The four pages and TexPage, each taken unless it is already there.
inline void TakePages()
{
    for (Page** page : {&PageA, &PageB, &PageC, &PageD}) {
        if (!*page) AllocPage(*page);
    }
    if (!TexPage) AllocTexture(TexPage);
}

// A fresh /tmp/<name>-XXXXXX made TempDir, with the built-in files written
// into it; returns its path, for the caller to remove.
inline std::string ExtractFilesToTempDir(const std::string& name)
{
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    TempDir = ShortString(pattern + "/");
    ExtractFiles();
    return pattern;
}

// Everything the run has made when the effects start: the built-in files,
// the set-up (seed, row offsets, blocks, pages, engine, ball) and the
// precalculation's tables, with its progress bar kept off the terminal.
// The files stay in TempDir, where the effects' set-ups read them, until
// the program ends.
inline void MakeRunTables()
{
    static std::string dir;
    StartHeadless();
    SetConsoleMirror(ConsoleMirror::None, 2);
    InitEngine();
    dir = ExtractFilesToTempDir("run-tables-bench");
    std::atexit([] { std::filesystem::remove_all(dir); });
    RunSetup();
    Precalculate();
}

// The run's tables, then an effect's own set-up, once in a program however
// many of its benchmarks ask; without music, as the frames are timed.
inline void SetUpEffectOnce(void (*setUp)())
{
    static bool done = false;
    if (done) return;
    done = true;
    MakeRunTables();
    NoSound = true;
    setUp();
}

// A 64000-byte memcpy in seconds, the unit that frame costs are given in:
// the best of several batches, so that a neighbour's burst on the shared
// machine does not inflate it. Timed once in a program.
inline double MemcpySeconds()
{
    static const double seconds = [] {
        using Clock = std::chrono::steady_clock;
        static std::array<std::uint8_t, PictureBytes> from, to;
        for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint8_t>(i * 37 + 11);
        constexpr int Copies = 2000;
        double best = 1;
        for (int batch = 0; batch < 9; ++batch) {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < Copies; ++i) {
                benchmark::DoNotOptimize(from.data());
                std::memcpy(to.data(), from.data(), from.size());
                benchmark::DoNotOptimize(to.data());
                benchmark::ClobberMemory();
            }
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / Copies);
        }
        return best;
    }();
    return seconds;
}

// Times one frame after another, Ticks moving on from first by step a
// frame, so that every frame shows the effect somewhere else; reports the
// mean frame as a multiple of the memcpy, the counter "memcpys".
template <class Frame>
void TimeFrames(benchmark::State& state, std::uint32_t first, std::uint32_t step, Frame frame)
{
    using Clock = std::chrono::steady_clock;
    std::uint32_t shown = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        SetTicks(first + step * shown++);
        frame();
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (shown > 0) state.counters["memcpys"] = seconds / shown / MemcpySeconds();
}
