// The program's own song played through to its wrap on the virtual clock
// at 70 frames a second, its place asked at every frame as the effects ask
// it: on the silent path that --audio=none takes, and, beside it, mixed
// aloud to the same samples through the mixer's own entry (what the silent
// path cost before it muted the song). Reports the multiple of real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/files.h"
#include "platform/kit.h"
#include "sound/music.h"

namespace {

// The built-in driver file and song in a fresh TempDir, the kit started.
void StartKitOnce()
{
    static bool started = false;
    if (started) return;
    started = true;
    StartHeadless();
    SetConsoleMirror(ConsoleMirror::None, 2);
    static const std::string dir = ExtractFilesToTempDir("silent-song-bench");
    std::atexit([] { std::filesystem::remove_all(dir); });
    std::uint16_t base = 0xFFFF;
    std::uint8_t irq = 255, dma = 255;
    if (KitStart((TempDir + "gus.mse").view(), 0, 45, 4096, base, irq, dma) != 0) std::abort();
}

// The song from its start in a new player, the clock at 0.
void StartSong()
{
    UseVirtualClock(70);
    InputFile file;
    if (!file.Open((TempDir + "module.tmp").view())) std::abort();
    std::uint16_t flags = 0;
    std::uint8_t header[KitModuleHeaderBytes];
    if (KitLoadModule(file, 0, flags, header) != 0) std::abort();
    KitStartOutput(UsedChannels(header), 0);
    KitStartMusic();
}

template <bool Aloud>
void SilentSong(benchmark::State& state)
{
    StartKitOnce();
    double songSeconds = 0, runSeconds = 0;
    std::vector<std::int16_t> samples;
    for (auto _ : state) {
        StartSong();
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t mixed = 0;
        double seconds = 0;
        do {
            seconds += 1.0 / 70;
            if constexpr (Aloud) {
                // The clock stands still, so the kit mixes nothing itself.
                const auto target = static_cast<std::uint64_t>(std::floor(seconds * KitMixRate()));
                samples.resize(2 * (target - mixed));
                KitMix(samples.data(), static_cast<int>(target - mixed));
                mixed = target;
            } else {
                AdvanceVirtualClock();
            }
            benchmark::DoNotOptimize(KitOrder(255));
            benchmark::DoNotOptimize(KitRow());
        } while (MusicLoops(255) == 0);
        runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        songSeconds += seconds;
    }
    state.counters["realtime_multiple"] = songSeconds / runSeconds;
}
BENCHMARK_TEMPLATE(SilentSong, false)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(SilentSong, true)->Unit(benchmark::kMillisecond);

}  // namespace
