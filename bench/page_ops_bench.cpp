// Whole-page operations of the frame loops beside a plain memcpy of the
// same 64000 bytes, per call.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "gfx/page.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "platform/display.h"

namespace {

// A linear congruential generator with a fixed start fills the page, so each run measures the same
// bytes. The state wraps modulo 2^32, and bits 16 to 23 are taken because the low bits of such a
// generator repeat after short periods. The first step gives 3554416254, whose byte is 220.
std::unique_ptr<Page> NoisePage()
{
    auto page = std::make_unique<Page>();
    std::uint32_t state = 12345;
    for (auto& b : page->bytes) {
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
        // Makes the compiler take the written memory as read, so that it cannot drop a copy that
        // the next pass repeats.
        benchmark::ClobberMemory();
    }
    // The total over all passes, from which the library works out the bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PictureBytes);
}
BENCHMARK(Memcpy64000);

void FillPageBench(benchmark::State& state)
{
    auto page = NoisePage();
    std::uint8_t value = 0;
    for (auto _ : state) {
        // The value wraps from 255 to 0, so successive calls fill with different bytes.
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
        // The noise is not renewed between calls: whatever one call leaves in the page is the next
        // one's input.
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
    // Counted in PageBytes, unlike the PictureBytes above, so compare rates rather than times per
    // call with those.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PageBytes);
}
BENCHMARK(BlurTextureBench)->Name("BlurTexture");

// The palette writes that most effects make every frame: all 256 entries
// through a scale or an add.
void PaletteScaled(benchmark::State& state)
{
    std::uint8_t palette[PaletteBytes];
    // Keeps the components within 0 to 63: byte 2 becomes 74 % 64 = 10.
    for (std::size_t i = 0; i < PaletteBytes; ++i) palette[i] = static_cast<std::uint8_t>(i * 37 % 64);
    std::uint16_t scale = 0;
    for (auto _ : state) {
        SetPaletteScaled(palette, scale, 0, 255);
        // Runs through 0 to 64 inclusive, then starts again at 0.
        scale = static_cast<std::uint16_t>((scale + 1) % 65);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PaletteScaled);

void PaletteAdded(benchmark::State& state)
{
    std::uint8_t palette[PaletteBytes];
    for (std::size_t i = 0; i < PaletteBytes; ++i) palette[i] = static_cast<std::uint8_t>(i * 37 % 64);
    std::uint16_t add = 0;
    for (auto _ : state) {
        SetPaletteAdded(palette, add, 0, 255);
        // Stops one short of the scale's range: 63 is followed by 0.
        add = static_cast<std::uint16_t>((add + 1) % 64);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PaletteAdded);

}  // namespace
