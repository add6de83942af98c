// The text drawers with the program's own font: the title's four lines in
// one colour, the credits' five, and a line added onto a grey page, per
// frame's worth of texts.
#include <benchmark/benchmark.h>

#include <memory>

#include "driver/builtin_data.h"
#include "gfx/font.h"
#include "gfx/page.h"
#include "gfx/pcx.h"

namespace {

std::unique_ptr<Page> FontPage()
{
    auto page = std::make_unique<Page>();
    const BuiltinFile& font = BuiltinFiles[2];
    PcxDecoder = {};
    DecodePcxChunk(*page, font.bytes + PcxHeaderBytes, font.size - PcxHeaderBytes - PcxTrailerBytes);
    return page;
}

// The pen moves by a pixel a call, so that the clipping at the edges and
// every column alignment come round.
std::int16_t Sway(std::uint32_t call)
{
    return static_cast<std::int16_t>(static_cast<int>(call % 61) - 30);
}

void TitleTexts(benchmark::State& state)
{
    const auto font = FontPage();
    auto page = std::make_unique<Page>();
    std::uint32_t call = 0;
    for (auto _ : state) {
        const std::int16_t d = Sway(call++);
        DrawText("INTRO", static_cast<std::int16_t>(106 + d), static_cast<std::int16_t>(10 + d), *font, *page, 127);
        DrawText("K77k", static_cast<std::int16_t>(115 + d), static_cast<std::int16_t>(170 + d), *font, *page, 127);
        DrawText("  KALVERN", static_cast<std::int16_t>(61 + d), static_cast<std::int16_t>(80 + d), *font, *page, 127);
        DrawText("GRAVOSPLINE", static_cast<std::int16_t>(61 + d), static_cast<std::int16_t>(100 + d), *font, *page,
                 127);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TitleTexts);

void AddedText(benchmark::State& state)
{
    const auto font = FontPage();
    auto page = std::make_unique<Page>();
    page->bytes.fill(40);
    std::uint32_t call = 0;
    for (auto _ : state) {
        const std::int16_t d = Sway(call++);
        DrawTextAdd("LuMiNa K77", static_cast<std::int16_t>(140 + d), static_cast<std::int16_t>(180 + d / 4), *font,
                    *page, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(AddedText);

}  // namespace
