// The triangle fillers on triangles of a few sizes: the ball's faces are
// about 10 pixels across, the tubes' quads up to the whole page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "engine/triangle_fill.h"

namespace {

struct Pages {
    std::unique_ptr<Page> texture = std::make_unique<Page>();
    std::unique_ptr<Page> destination = std::make_unique<Page>();
    Pages()
    {
        for (std::uint32_t i = 0; i < PageBytes; ++i) texture->bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    }
};

std::int64_t Drawn(const Page& page)
{
    std::int64_t count = 0;
    for (std::uint32_t i = 0; i < PictureBytes; ++i) count += page.bytes[i] != 0;
    return count;
}

// A triangle of about size x size / 2 pixels with its texture spread over
// the whole texture page.
template <bool Textured>
void BM_Triangle(benchmark::State& state)
{
    Pages pages;
    const auto size = static_cast<std::int16_t>(state.range(0));
    const auto draw = [&] {
        const std::int16_t x = 20, y = 10;
        if constexpr (Textured) {
            DrawTriangleTextured(x, y, static_cast<std::int16_t>(x + size), static_cast<std::int16_t>(y + size / 3),
                                 static_cast<std::int16_t>(x + size / 2), static_cast<std::int16_t>(y + size * 3 / 5),
                                 0, 0, 255, 40, 60, 255, pages.texture.get(), pages.destination.get());
        } else {
            DrawTriangleShaded(x, y, static_cast<std::int16_t>(x + size), static_cast<std::int16_t>(y + size / 3),
                               static_cast<std::int16_t>(x + size / 2), static_cast<std::int16_t>(y + size * 3 / 5), 0,
                               1, 0, 120, 0, 60, nullptr, pages.destination.get());
        }
    };
    draw();
    const std::int64_t pixels = Drawn(*pages.destination);
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK_TEMPLATE(BM_Triangle, true)->Arg(10)->Arg(60)->Arg(300);
BENCHMARK_TEMPLATE(BM_Triangle, false)->Arg(10)->Arg(60)->Arg(300);

// Far off the page: almost every row is stepped over, almost every span cut.
void BM_ClippedTriangle(benchmark::State& state)
{
    Pages pages;
    for (auto _ : state) {
        DrawTriangleTextured(-20000, -15000, 20000, 90, 150, 12000, 0, 0, 255, 0, 0, 255, pages.texture.get(),
                             pages.destination.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClippedTriangle)->Unit(benchmark::kMicrosecond);

}  // namespace
