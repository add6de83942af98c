// Whole-page operations of the frame loops beside a plain memcpy of the
// same 64000 bytes, per call.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "gfx/page.h"
#include "gfx/pages.h"
#include "platform/display.h"

namespace {

// Each benchmark makes its noise page outside the timed loop, runs one operation an iteration and
// reports bytes per second, so its rate can be set against the memcpy's. Three of them write to
// Screen; the others work on the page itself. The noise starts from a fixed value, so the first
// pass sees the same bytes on every run.
std::unique_ptr<Page> NoisePage()
{
    auto page = std::make_unique<Page>();
    std::uint32_t state = 12345;
    for (auto& b : page->bytes) {
        // The unsigned product wraps at 32 bits. Bits 16 to 23 are taken because the lowest bits
        // of such a generator repeat quickly: 12345 steps to 3554416254, which gives the byte 220.
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    return page;
}

void Memcpy64000(benchmark::State& state)
{
    auto source = NoisePage();
    for (auto _ : state) {
        std::memcpy(Screen, source->data(), PictureBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PictureBytes);
}
BENCHMARK(Memcpy64000);

void FillPageBench(benchmark::State& state)
{
    auto page = NoisePage();
    std::uint8_t value = 0;
    for (auto _ : state) {
        // The value wraps from 255 to 0, so successive fills differ.
        FillPage(*page, value++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PictureBytes);
}
BENCHMARK(FillPageBench)->Name("FillPage");

void CopyPageToScreen(benchmark::State& state)
{
    auto source = NoisePage();
    for (auto _ : state) {
        CopyPage(*source, Screen);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PictureBytes);
}
BENCHMARK(CopyPageToScreen)->Name("CopyPage");

void BlurPage8Bench(benchmark::State& state)
{
    auto page = NoisePage();
    for (auto _ : state) {
        // The page is not refilled, so only the first pass blurs fresh noise.
        BlurPage8(*page);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PictureBytes);
}
BENCHMARK(BlurPage8Bench)->Name("BlurPage8");

void BlurPageIntoScreen(benchmark::State& state)
{
    auto source = NoisePage();
    for (auto _ : state) {
        BlurPageInto(*source, Screen);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PictureBytes);
}
BENCHMARK(BlurPageIntoScreen)->Name("BlurPageInto");

void BlurTextureBench(benchmark::State& state)
{
    auto page = NoisePage();
    for (auto _ : state) {
        BlurTexture(*page);
        benchmark::ClobberMemory();
    }
    // Counted over the whole page, where the others count the picture's bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PageBytes);
}
BENCHMARK(BlurTextureBench)->Name("BlurTexture");

}  // namespace
