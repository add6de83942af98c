#include "parts/logo_zoom.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 is compiled in for the functions that ask for it and used only when
// the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LOGO_RINGS_AVX2 1
#endif

#include "engine/texture.h"
#include "gfx/build_time_values.h"
#include "gfx/cpu_features.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "parts/frame_loop.h"
#include "parts/ring_wave.h"
#include "parts/run_data.h"
#include "parts/texel_lookup.h"
#include "platform/display.h"
#include "sound/music.h"

namespace {

constexpr std::int32_t BeatWidth = 74;
constexpr std::int32_t WidestZoom = 511;

#if defined(LOGO_RINGS_AVX2)
// The rings let through where the frame is 0, 32 bytes at a time; returns
// how many it did.
__attribute__((target("avx2"))) std::uint32_t LetRingsThroughAvx2(std::uint8_t* out, const std::uint8_t* rings,
                                                                  std::uint32_t count)
{
    std::uint32_t k = 0;
    for (; k + 32 <= count; k += 32) {
        const __m256i drawn = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k));
        const __m256i ring = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rings + k));
        const __m256i empty = _mm256_cmpeq_epi8(drawn, _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_or_si256(drawn, _mm256_and_si256(empty, ring)));
    }
    return k;
}

// The same with AVX-512, 64 bytes at a time, the empty bytes as mask bits.
__attribute__((target("avx2,avx512f,avx512bw"))) std::uint32_t LetRingsThroughAvx512(std::uint8_t* out,
                                                                                     const std::uint8_t* rings,
                                                                                     std::uint32_t count)
{
    std::uint32_t k = 0;
    for (; k + 64 <= count; k += 64) {
        const __m512i drawn = _mm512_loadu_si512(out + k);
        const __mmask64 empty = _mm512_testn_epi8_mask(drawn, drawn);
        _mm512_storeu_si512(out + k, _mm512_mask_loadu_epi8(drawn, empty, rings + k));
    }
    return k;
}
#endif

}  // namespace

std::int16_t LogoFadeAdd(std::uint32_t t)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(63 - t));
}

std::uint16_t LogoBreathingScale(std::uint32_t cosTicks, std::uint32_t sinTicks)
{
    return static_cast<std::uint16_t>(56 + Round(8 * std::cos(Pi * cosTicks / 63)) +
                                      Round(4 * std::sin(Pi * sinTicks / 32)));
}

std::int32_t LogoZoomWidth(std::uint32_t t)
{
    return 200 + Round(70 * std::sin(Pi * t / 128));
}

std::int32_t LogoWaveA(std::uint32_t t)
{
    return RoundFiveCosine(t) + 7;
}

std::int32_t LogoWaveB(std::uint32_t t)
{
    return Round(2 * std::sin(Pi * t / 63)) + 3;
}

std::uint8_t LogoRingShift(std::uint32_t t)
{
    return static_cast<std::uint8_t>(Round(6 * std::cos(Pi * t / 63)));
}

std::uint8_t LogoRingTurn(std::uint32_t t)
{
    return static_cast<std::uint8_t>(0u - t / 3);
}

std::uint8_t LogoWaveTurn(std::uint32_t t)
{
    return static_cast<std::uint8_t>(t);
}

std::uint16_t LogoZoomStep(std::int32_t width, std::uint8_t firstRow, std::uint8_t secondRow)
{
    if ((secondRow & 0xFC) == firstRow) width = BeatWidth;
    return static_cast<std::uint16_t>(std::clamp(width, 0, WidestZoom) / 2);
}

void BuildLogoRingWave(std::int32_t a, std::int32_t b)
{
    BuildRingWave(a, b);
}

void DrawLogoRings(Page& frame, const Page& angles, const Page& distances, const Page& texture, std::uint8_t shift,
                   std::uint8_t turn, std::uint8_t waveTurn)
{
    // The distance picks the texture row, the angle the column; the carry
    // of angle + turn moves on to the row. The wave depends on the angle
    // alone, so each angle gets one row shift. Every pixel reads only its
    // own byte of frame, so the rings of a run of pixels can be fetched
    // first and then let through where the frame is 0, many bytes at a time.
    TexelShifts shifts;
    for (int u = 0; u < 256; ++u) {
        const auto wave = static_cast<std::uint8_t>(WaveTable[static_cast<std::uint8_t>(u + waveTurn)]);
        shifts.row[u] = static_cast<std::uint8_t>(wave + shift + (u + turn > 255 ? 1 : 0));
    }
    shifts.column = turn;
    // With AVX2, runs short enough to stay in the first-level cache, long
    // enough that the lookup's set-up is paid rarely; without it the lookup
    // shears the texture first (the page's case), once a frame in one run.
    static std::uint8_t rings[PictureBytes - 1];
    const std::uint32_t run = CanUseAvx2() ? 4096 : PictureBytes - 1;
    for (std::uint32_t start = 1; start < PictureBytes; start += run) {
        const std::uint32_t count = std::min(run, PictureBytes - start);
        LookUpTexels(rings, angles.data() + start, distances.data() + start, count, shifts, texture.data());
        std::uint8_t* out = frame.data() + start;
        std::uint32_t k = 0;
#if defined(LOGO_RINGS_AVX2)
        if (CanUseAvx512Vbmi()) {
            k = LetRingsThroughAvx512(out, rings, count);
        } else if (CanUseAvx2()) {
            k = LetRingsThroughAvx2(out, rings, count);
        }
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; k + 16 <= count; k += 16) {
            const __m128i drawn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
            const __m128i ring = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rings + k));
            const __m128i empty = _mm_cmpeq_epi8(drawn, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_or_si128(drawn, _mm_and_si128(empty, ring)));
        }
#endif
        for (; k < count; ++k) {
            if (out[k] == 0) out[k] = rings[k];
        }
    }
}

void LogoZoomFrame()
{
    FillPage(*PageD, 0);

    const std::int16_t add = LogoFadeAdd(Ticks());
    if (add > 0) {
        SetPaletteAdded(SavedPalette, static_cast<std::uint16_t>(add), 0, 255);
    } else {
        const std::uint32_t cosTicks = Ticks();
        const std::uint32_t sinTicks = Ticks();
        SetPaletteScaled(SavedPalette, LogoBreathingScale(cosTicks, sinTicks), 0, 255);
    }

    const std::int32_t width = LogoZoomWidth(Ticks());
    const std::uint8_t firstRow = MusicRow();
    const std::uint8_t secondRow = MusicRow();
    ZoomLogo(*PageC, *PageD, LogoZoomStep(width, firstRow, secondRow));

    const std::int32_t a = LogoWaveA(Ticks());
    const std::int32_t b = LogoWaveB(Ticks());
    BuildLogoRingWave(a, b);

    const std::uint8_t shift = LogoRingShift(Ticks());
    const std::uint8_t turn = LogoRingTurn(Ticks());
    const std::uint8_t waveTurn = LogoWaveTurn(Ticks());
    DrawLogoRings(*PageD, *PageA, *PageB, *TexPage, shift, turn, waveTurn);

    CopyPage(*PageD, Screen);
}

void LogoZoom(std::int16_t endPosition)
{
    SetTimerRate(40);
    SetTicks(0);
    RunFrames("logo zoom", endPosition, LogoZoomFrame);
}
