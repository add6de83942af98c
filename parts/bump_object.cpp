#include "parts/bump_object.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 is compiled in for the functions that ask for it and used only when
// the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BUMP_LIGHT_AVX2 1
#endif

#include "engine/engine_settings.h"
#include "engine/face_order.h"
#include "engine/object_file.h"
#include "engine/radial_textures.h"
#include "engine/scene_build.h"
#include "engine/scene_render.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/byte_ranges.h"
#include "gfx/cpu_features.h"
#include "gfx/lane_lookup.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "parts/beat_flash.h"
#include "parts/frame_loop.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "sound/music.h"

namespace {

constexpr std::uint8_t ObjectType = 4;  // the texture stays fixed on the object
constexpr std::int16_t CentreX = 160, CentreY = 100;

// The relief's offsets into the light map while the effect runs; empty
// before and after.
std::vector<std::uint16_t> ReliefOffsets;
// The light map repeated, likewise.
std::vector<std::uint8_t> LightTwice;
// The lit page as the last frame lit it and the light's place it was lit
// for: a frame whose light has not moved (a quarter of them at 70 frames a
// second, 58 ticks), on a lit page that nothing has changed since, has
// nothing to light.
std::vector<std::uint8_t> LastLit;
std::optional<std::uint16_t> LastShift;

}  // namespace

std::int32_t LightColumn(std::uint32_t t)
{
    return 128 - RoundSine(140, t, 428);
}

std::int32_t LightRow(std::uint32_t t)
{
    return 128 - RoundCosine(140, t, 400);
}

std::int32_t SwingP(std::uint32_t t)
{
    return RoundCosine(340, t, 256);
}

std::int32_t SwingQ(std::uint32_t t)
{
    return RoundCosine(340, t, 412);
}

std::int16_t ObjectDepth(std::uint32_t t)
{
    return static_cast<std::int16_t>(RoundSine(20, t, 128) - 50);
}

namespace {

std::uint8_t LitByte(const Page& relief, const Page& light, std::uint16_t shift, std::uint16_t at)
{
    const auto dx = static_cast<std::uint8_t>(relief[static_cast<std::uint16_t>(at - 1)] -
                                              relief[static_cast<std::uint16_t>(at + 1)]);
    const auto dy = static_cast<std::uint8_t>(relief[static_cast<std::uint16_t>(at - 256)] -
                                              relief[static_cast<std::uint16_t>(at + 256)]);
    return light[static_cast<std::uint16_t>(256 * dy + dx + shift + at)];
}

#if defined(__SSE2__)
// The rows whose neighbours do not wrap, sixteen slopes at a time, whose
// (dy, dx) byte pairs are the light map's offsets.
void LightMiddleRows(std::uint8_t* lit, const std::uint8_t* r, const std::uint8_t* light, std::uint16_t shift,
                     std::uint32_t first, std::uint32_t end)
{
    auto load = [r](std::uint32_t o) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + o)); };
    __m128i low = _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                _mm_set1_epi16(static_cast<short>(static_cast<std::uint16_t>(shift + first))));
    __m128i high = _mm_add_epi16(low, _mm_set1_epi16(8));
    const __m128i sixteen = _mm_set1_epi16(16);
    for (std::uint32_t o = first; o < end; o += 16) {
        const __m128i dx = _mm_sub_epi8(load(o - 1), load(o + 1));
        const __m128i dy = _mm_sub_epi8(load(o - 256), load(o + 256));
        LookUpEightBytes(lit + o, light, _mm_add_epi16(_mm_unpacklo_epi8(dx, dy), low));
        LookUpEightBytes(lit + o + 8, light, _mm_add_epi16(_mm_unpackhi_epi8(dx, dy), high));
        low = _mm_add_epi16(low, sixteen);
        high = _mm_add_epi16(high, sixteen);
    }
}
#endif

#if defined(BUMP_LIGHT_AVX2)
// The lit bytes of a batch, sixteen at a time: each loaded straight into
// its lane of a vector, which spares the shifts and ors of gathering them
// into words.
constexpr std::uint32_t LightBatchBytes = 32;
template <int... Lane>
__attribute__((target("avx2"))) inline __m128i SixteenLitBytes(const std::uint8_t* light, const std::uint16_t* from,
                                                               std::integer_sequence<int, Lane...>)
{
    __m128i bytes = _mm_cvtsi32_si128(light[from[0]]);
    ((bytes = _mm_insert_epi8(bytes, light[from[Lane + 1]], Lane + 1)), ...);
    return bytes;
}

__attribute__((target("avx2"))) inline __m128i SixteenLitBytes(const std::uint8_t* light, const std::uint16_t* from)
{
    return SixteenLitBytes(light, from, std::make_integer_sequence<int, 15>{});
}

__attribute__((target("avx2"))) inline __m256i LitBatch(const std::uint8_t* light, const std::uint16_t* from)
{
    const __m128i low = SixteenLitBytes(light, from), high = SixteenLitBytes(light, from + 16);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

__attribute__((target("avx2"))) inline void LightBatch(std::uint8_t* lit, const std::uint8_t* light,
                                                       const std::uint16_t* from)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lit), LitBatch(light, from));
}

// The same, 32 slopes at a time: each batch's offsets are made in vector
// lanes while the bytes of the one before are fetched, eight of them
// gathered into a word and stored at once.
__attribute__((target("avx2"))) void LightMiddleRowsAvx2(std::uint8_t* lit, const std::uint8_t* r,
                                                         const std::uint8_t* light, std::uint16_t shift,
                                                         std::uint32_t first, std::uint32_t end)
{
    constexpr std::uint32_t Lanes = LightBatchBytes;
    auto load = [r](std::uint32_t o) __attribute__((target("avx2")))
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + o));
    };
    const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i sixteen = _mm256_set1_epi16(16);
    alignas(32) std::uint16_t offset[2][Lanes];
    auto make = [&](std::uint32_t o, std::uint16_t * into) __attribute__((target("avx2")))
    {
        const __m256i dx = _mm256_sub_epi8(load(o - 1), load(o + 1));
        const __m256i dy = _mm256_sub_epi8(load(o - 256), load(o + 256));
        // The unpacks work within each half of the registers, so the
        // halves are put back in order.
        const __m256i a = _mm256_unpacklo_epi8(dx, dy), b = _mm256_unpackhi_epi8(dx, dy);
        const __m256i at = _mm256_add_epi16(lanes, _mm256_set1_epi16(static_cast<short>(shift + o)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(into),
                           _mm256_add_epi16(_mm256_permute2x128_si256(a, b, 0x20), at));
        _mm256_store_si256(reinterpret_cast<__m256i*>(into + 16),
                           _mm256_add_epi16(_mm256_permute2x128_si256(a, b, 0x31), _mm256_add_epi16(at, sixteen)));
    };
    make(first, offset[0]);
    for (std::uint32_t o = first, g = 0; o < end; o += Lanes, ++g) {
        if (o + Lanes < end) make(o + Lanes, offset[(g + 1) & 1]);
        LightBatch(lit + o, light, offset[g & 1]);
    }
}
#endif

#if defined(BUMP_LIGHT_AVX2)
// BumpLightFromOffsets' bytes from first to end, 32 at a time, read from
// the light map repeated and moved on by the light's place, so that the
// relief's offsets need neither the move nor a wrap.
// With copy, each batch is stored there as well.
__attribute__((target("avx2"))) void LightFromOffsetsAvx2(std::uint8_t* lit, std::uint8_t* copy,
                                                          const std::uint16_t* offsets, const std::uint8_t* movedLight,
                                                          std::uint32_t first, std::uint32_t end)
{
    if (copy == nullptr) {
        for (std::uint32_t o = first; o < end; o += LightBatchBytes) LightBatch(lit + o, movedLight, offsets + o);
        return;
    }
    for (std::uint32_t o = first; o < end; o += LightBatchBytes) {
        const __m256i bytes = LitBatch(movedLight, offsets + o);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lit + o), bytes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + o), bytes);
    }
}
#endif

}  // namespace

void MakeReliefOffsets(const Page& relief, std::uint16_t* offsets)
{
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        const auto at = static_cast<std::uint16_t>(o);
        const auto dx = static_cast<std::uint8_t>(relief[static_cast<std::uint16_t>(at - 1)] -
                                                  relief[static_cast<std::uint16_t>(at + 1)]);
        const auto dy = static_cast<std::uint8_t>(relief[static_cast<std::uint16_t>(at - 256)] -
                                                  relief[static_cast<std::uint16_t>(at + 256)]);
        offsets[o] = static_cast<std::uint16_t>(256 * dy + dx + at);
    }
}

void RepeatLightMap(const Page& light, std::uint8_t* twice)
{
    std::copy_n(light.data(), PageBytes, twice);
    std::copy_n(light.data(), PageBytes, twice + PageBytes);
}

void BumpLightFromOffsets(Page& lit, const std::uint16_t* offsets, const Page& light, std::int32_t column,
                          std::int32_t row, [[maybe_unused]] const std::uint8_t* lightTwice, std::uint8_t* litCopy)
{
    if (litCopy != nullptr && RangesOverlap(lit.data(), PageBytes, litCopy, PageBytes)) litCopy = nullptr;
    std::uint8_t* copied = nullptr;
    const auto shift = static_cast<std::uint16_t>(256 * row + column);
    std::uint32_t vectorFirst = PageBytes;
#if defined(__SSE2__)
    // With the lit page apart from the light map the bytes can go in any
    // order: from the first whole batch up in lanes, then the rest.
    if (!RangesOverlap(lit.data(), PageBytes, light.data(), PageBytes)) {
#if defined(BUMP_LIGHT_AVX2)
        constexpr std::uint32_t Batch = LightBatchBytes;
        static_assert(PageBytes % Batch == 0);
        if (lightTwice != nullptr && !RangesOverlap(lit.data(), PageBytes, lightTwice, 2 * PageBytes) && CanUseAvx2()) {
            LightFromOffsetsAvx2(lit.data(), litCopy, offsets, lightTwice + shift, Batch, PageBytes);
            vectorFirst = Batch;
            copied = litCopy;
        }
#endif
        if (vectorFirst == PageBytes) {
            const __m128i moved = _mm_set1_epi16(static_cast<short>(shift));
            for (std::uint32_t o = 8; o < PageBytes; o += 8) {
                const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + o));
                LookUpEightBytes(lit.data() + o, light.data(), _mm_add_epi16(at, moved));
            }
            vectorFirst = 8;
        }
    }
#endif
    for (std::uint32_t o = vectorFirst - 1; o >= 1; --o) {
        lit.bytes[o] = light[static_cast<std::uint16_t>(offsets[o] + shift)];
    }
    if (litCopy != nullptr) {
        const std::uint32_t end = copied != nullptr ? vectorFirst : PageBytes;
        std::copy(lit.data() + 1, lit.data() + end, litCopy + 1);
    }
}

void BumpLightScalar(Page& lit, const Page& relief, const Page& light, std::int32_t column, std::int32_t row)
{
    // At tick 0 the light is at column 128, row -12: -3072 + 128 = -2944, which wraps to 62592.
    const auto shift = static_cast<std::uint16_t>(256 * row + column);
    // The downward order shows when lit shares memory with an input, because bytes already written
    // are then read as neighbours. Offset 0 is not written.
    for (std::uint32_t o = 65535; o >= 1; --o) {
        const auto at = static_cast<std::uint16_t>(o);
        lit[at] = LitByte(relief, light, shift, at);
    }
}

void BumpLight(Page& lit, const Page& relief, const Page& light, std::int32_t column, std::int32_t row)
{
#if defined(__SSE2__)
    // With the lit page apart from the others the bytes can go in any order:
    // the rows whose neighbours do not wrap sixteen slopes at a time, whose
    // (dy, dx) byte pairs are the light map's offsets, then the rest.
    if (!RangesOverlap(lit.data(), PageBytes, relief.data(), PageBytes) &&
        !RangesOverlap(lit.data(), PageBytes, light.data(), PageBytes)) {
        const auto shift = static_cast<std::uint16_t>(256 * row + column);
        constexpr std::uint32_t First = 256, End = 65280;
#if defined(BUMP_LIGHT_AVX2)
        static_assert((End - First) % 32 == 0);
        if (CanUseAvx2()) {
            LightMiddleRowsAvx2(lit.data(), relief.data(), light.data(), shift, First, End);
        } else {
            LightMiddleRows(lit.data(), relief.data(), light.data(), shift, First, End);
        }
#else
        LightMiddleRows(lit.data(), relief.data(), light.data(), shift, First, End);
#endif
        for (std::uint32_t o = 1; o < First; ++o)
            lit.bytes[o] = LitByte(relief, light, shift, static_cast<std::uint16_t>(o));
        for (std::uint32_t o = End; o < PageBytes; ++o) {
            lit.bytes[o] = LitByte(relief, light, shift, static_cast<std::uint16_t>(o));
        }
        return;
    }
#endif
    BumpLightScalar(lit, relief, light, column, row);
}

void PrepareBumpObject()
{
    SetTicks(0);
    SetTimerRate(80);
    PullPage(Table12, *PageC, PageBytes);
    // The relief stays for the whole effect: its slopes are worked out once.
    ReliefOffsets.resize(PageBytes);
    MakeReliefOffsets(*PageC, ReliefOffsets.data());
    // A bright disc with a dark ring at radius 128.
    MakeRadialTexture(*TexPage, 0, 40, 1);
    RampRed(0);
    BlurTexture(*TexPage);
    // So does the light map: it is repeated once for reads without a wrap.
    LightTwice.resize(2 * PageBytes);
    RepeatLightMap(*TexPage, LightTwice.data());
    LastLit.resize(PageBytes);
    LastShift.reset();
    ReadPalette(SavedPalette);
    ShowPositive = false;
    ShowNegative = true;
    DepthNearLimit = -50;
    FillPage(*PageB, 0);
    std::fill_n(Screen, PictureBytes, std::uint8_t{0});
}

void BumpObjectFrame()
{
    SetPaletteAdded(SavedPalette, BeatFlashAdd(MusicRow()), 0, 255);

    const std::int32_t column = LightColumn(Ticks());
    const std::int32_t row = LightRow(Ticks());
    if (!ReliefOffsets.empty() && !RangesOverlap(PageD->data(), PageBytes, PageC->data(), PageBytes) &&
        !RangesOverlap(PageD->data(), PageBytes, TexPage->data(), PageBytes)) {
        const auto shift = static_cast<std::uint16_t>(256 * row + column);
        if (LastShift != shift || !std::equal(PageD->data() + 1, PageD->data() + PageBytes, LastLit.data() + 1)) {
            BumpLightFromOffsets(*PageD, ReliefOffsets.data(), *TexPage, column, row, LightTwice.data(),
                                 LastLit.data());
            LastShift = shift;
        }
    } else {
        BumpLight(*PageD, *PageC, *TexPage, column, row);
        LastShift.reset();
    }

    const std::uint32_t m = Ticks() & 0xFFFF;
    const std::int32_t p = SwingP(Ticks());
    const std::int32_t q = SwingQ(Ticks());
    ClearScene();
    const std::int16_t z = ObjectDepth(Ticks());
    ADDOBJECT(Ball, static_cast<std::uint16_t>(16 * q), static_cast<std::uint16_t>(16 * p),
              static_cast<std::uint16_t>(128 * m), 0, CentreX, CentreY, z, ObjectType, PageD, PageB);
    SortFaces();
    RenderScene();

    BlurPageInto(*PageB, Screen);
}

void BumpObject(std::int16_t endPosition)
{
    PrepareBumpObject();
    RunFrames("3d object", endPosition, BumpObjectFrame, EndRule::SongWrapped);
    FreeObject(Ball);
    ReliefOffsets.clear();
    ReliefOffsets.shrink_to_fit();
    LightTwice.clear();
    LightTwice.shrink_to_fit();
    LastLit.clear();
    LastLit.shrink_to_fit();
    LastShift.reset();
}
