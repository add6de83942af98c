#include "parts/diamond_tunnel.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 is compiled in for the functions that ask for it and used only when
// the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DIAMOND_AVX2 1
#endif

#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/cpu_features.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "parts/beat_flash.h"
#include "parts/frame_loop.h"
#include "parts/run_data.h"
#include "parts/texel_lookup.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "sound/music.h"

namespace {

constexpr std::uint32_t DiamondTimerRate = 40;
// The wave is first rebuilt once Ticks has passed this; until then it is
// the sector tunnel's.
constexpr std::uint32_t InheritedWaveTicks = 256;
constexpr std::uint8_t RedRampBase = 128;
// The last offset drawn; 0 and the three after it keep the previous part's.
constexpr std::uint32_t LastDrawnOffset = 63996;

std::int8_t WaveByte(std::int32_t rounded)
{
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(rounded));
}

// swing + i runs over 0 .. 510.
constexpr int WaveArguments = 511;

// The four cosines of the wave at every swing + i, made once in extended
// precision: the values that evaluating them per frame gives, without up
// to 256 calls a frame.
struct WaveCosines {
    long double over42[WaveArguments];  // cos(pi n / 42.5)
    long double over16[WaveArguments];
    long double over32[WaveArguments];
    long double over64[WaveArguments];
};

const WaveCosines& Cosines()
{
    static const WaveCosines cosines = [] {
        WaveCosines c{};
        for (int n = 0; n < WaveArguments; ++n) {
            c.over42[n] = std::cos(Pi * n / 42.5L);
            c.over16[n] = std::cos(Pi * n / 16);
            c.over32[n] = std::cos(Pi * n / 32);
            c.over64[n] = std::cos(Pi * n / 64);
        }
        return c;
    }();
    return cosines;
}

#if defined(DIAMOND_AVX2)
// The shading below, 32 texels at a time; returns how many it shaded.
__attribute__((target("avx2"))) std::uint32_t ShadeAvx2(std::uint8_t* out, const std::uint8_t* dark,
                                                        std::uint32_t count)
{
    const __m256i lowBits = _mm256_set1_epi8(127);
    const __m256i topBit = _mm256_set1_epi8(static_cast<char>(128));
    std::uint32_t k = 0;
    for (; k + 32 <= count; k += 32) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + k));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dark + k));
        const __m256i half = _mm256_and_si256(_mm256_srli_epi16(d, 1), lowBits);
        const __m256i lit = _mm256_subs_epu8(_mm256_and_si256(t, lowBits), half);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_or_si256(lit, _mm256_and_si256(t, topBit)));
    }
    return k;
}

// The same with AVX-512, 64 texels at a time.
__attribute__((target("avx2,avx512f,avx512bw"))) std::uint32_t ShadeAvx512(std::uint8_t* out, const std::uint8_t* dark,
                                                                           std::uint32_t count)
{
    const __m512i lowBits = _mm512_set1_epi8(127);
    const __m512i topBit = _mm512_set1_epi8(static_cast<char>(128));
    std::uint32_t k = 0;
    for (; k + 64 <= count; k += 64) {
        const __m512i t = _mm512_loadu_si512(out + k);
        const __m512i half = _mm512_and_si512(_mm512_srli_epi16(_mm512_loadu_si512(dark + k), 1), lowBits);
        const __m512i lit = _mm512_subs_epu8(_mm512_and_si512(t, lowBits), half);
        _mm512_storeu_si512(out + k, _mm512_or_si512(lit, _mm512_and_si512(t, topBit)));
    }
    return k;
}
#endif

}  // namespace

std::uint8_t DiamondSwing(std::uint32_t t)
{
    return static_cast<std::uint8_t>(Round(100 * std::cos(Pi * t / 510)));
}

std::uint16_t DiamondWavePhase(std::uint32_t t)
{
    return static_cast<std::uint16_t>(t / 2 % 384);
}

std::int32_t DiamondWaveAmplitude(std::uint32_t t)
{
    return Round(40 * std::sin(Pi * t / 128));
}

std::uint8_t DiamondStream(std::uint32_t t)
{
    return static_cast<std::uint8_t>(t);
}

void BuildDiamondWave(std::int32_t amplitude, std::uint16_t phase, std::uint8_t swing)
{
    // Each shape is a factor times a cosine: |f c| is |f| |c| and -|f c| is
    // -|f| |c| exactly, so every entry is one rounded product.
    const WaveCosines& c = Cosines();
    const bool positive = amplitude > 0;
    const long double a = amplitude, twice = 2 * a;
    const long double* cosines;
    long double factor;
    bool magnitude = false;
    if (phase < 128) {
        cosines = positive ? c.over42 : c.over16;
        factor = positive ? twice : a;
    } else if (phase < 256) {
        cosines = positive ? c.over42 : c.over32;
        factor = positive ? twice : a;
        magnitude = positive;
    } else {
        cosines = positive ? c.over32 : c.over64;
        factor = positive ? -a : twice;
        magnitude = positive;
    }
    for (int i = 0; i < 256; ++i) {
        const long double cosine = cosines[swing + i];
        WaveTable[i] = WaveByte(RoundProduct(factor, magnitude ? std::fabs(cosine) : cosine));
    }
}

void DrawDiamonds(std::uint8_t* screen, const Page& angles, const Page& depths, const Page& bowl, const Page& texture,
                  std::uint8_t swing, std::uint8_t stream)
{
    // The wave, the stream and the swing depend on the angle alone: one row
    // shift per angle, with the carry of a + swing into the row, and the
    // swing as the column shift.
    TexelShifts shifts;
    for (int a = 0; a < 256; ++a) {
        shifts.row[a] = static_cast<std::uint8_t>(WaveTable[a] + stream + (a + swing > 255 ? 1 : 0));
    }
    shifts.column = swing;
    // Every pixel reads only the pages, so the order of the writes does not
    // change the picture: the texels go into the Screen first, then their
    // shading many bytes at a time.
    constexpr std::uint32_t First = 1, Count = LastDrawnOffset;
    std::uint8_t* out = screen + First;
    LookUpTexels(out, angles.data() + First, depths.data() + First, Count, shifts, texture.data());
    const std::uint8_t* dark = bowl.data() + First;
    std::uint32_t k = 0;
#if defined(DIAMOND_AVX2)
    if (CanUseAvx512Vbmi()) {
        k = ShadeAvx512(out, dark, Count);
    } else if (CanUseAvx2()) {
        k = ShadeAvx2(out, dark, Count);
    }
#endif
#if defined(__SSE2__)
    // The subtraction that stops at 0 is the unsigned saturating one.
    const __m128i lowBits = _mm_set1_epi8(127);
    const __m128i topBit = _mm_set1_epi8(static_cast<char>(128));
    for (; k + 16 <= Count; k += 16) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + k));
        const __m128i half = _mm_and_si128(_mm_srli_epi16(d, 1), lowBits);
        const __m128i lit = _mm_subs_epu8(_mm_and_si128(t, lowBits), half);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_or_si128(lit, _mm_and_si128(t, topBit)));
    }
#endif
    for (; k < Count; ++k) {
        const std::uint8_t t = out[k];
        // t mod 128 is at most 127, so only the lower bound can be reached:
        // a subtraction that stops at 0. The top bit keeps the texel's ramp.
        const auto low = static_cast<std::uint8_t>(t & 127);
        const auto half = static_cast<std::uint8_t>(dark[k] >> 1);
        out[k] = static_cast<std::uint8_t>((low > half ? low - half : 0) | (t & 128));
    }
}

void DiamondTunnelFrame()
{
    const std::uint8_t beatRow = MusicRow();
    SetPaletteAdded(SavedPalette, BeatFlashAdd(beatRow), 0, 255);

    const std::uint8_t swing = DiamondSwing(Ticks());
    const std::uint16_t phase = DiamondWavePhase(Ticks());
    if (Ticks() > InheritedWaveTicks) BuildDiamondWave(DiamondWaveAmplitude(Ticks()), phase, swing);

    const std::uint8_t stream = DiamondStream(Ticks());
    DrawDiamonds(Screen, *PageC, *PageB, *PageA, *TexPage, swing, stream);
}

void SetUpDiamondTunnel()
{
    SetTicks(0);
    SetTimerRate(DiamondTimerRate);
    RampGreen(0);
    RampRed(RedRampBase);
    PullPage(Table8, *TexPage, PageBytes);
    PullPage(Table9, *PageA, PictureBytes);
    PullPage(Table10, *PageC, PictureBytes);
    PullPage(Table11, *PageB, PictureBytes);
    ReadPalette(SavedPalette);
    FillPage(*PageD, 0);
}

void DiamondTunnel(std::int16_t endPosition)
{
    SetUpDiamondTunnel();
    RunFrames("diamond tunnel", endPosition, DiamondTunnelFrame);
}
