/*
 * Projects the points of a tube, laid out as segments by rings, to screen vertices, draws the
 * quads between neighbouring points, and subtracts a fog page from the textured page to make the
 * picture. The circle and sway tables and the matrix are built first; projection then fills one
 * row per segment, the draw functions walk those rows from the highest ring to ring 0, and the
 * composite comes last. The AVX2 and SSE2 forms must give the plain forms' results, so undecided
 * sums and overlapping buffers go back to scalar code. The drawing also leaves its last triangle
 * in the shared TriangleParams.
 */
#include "parts/tube_geometry.h"

#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 is compiled in for the functions that ask for it and used only when
// the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TUBE_AVX2 1
#endif

#include "engine/rotation.h"
#include "engine/triangle_fill.h"
#include "gfx/byte_ranges.h"
#include "gfx/cpu_features.h"
#include "gfx/real_math.h"
#include "gfx/round_dot_lanes.h"

namespace {

// The sine's amplitude in BuildRingCircle: entry 0 is 0, and entry 64, where the angle is pi / 2,
// would be the full 270.
constexpr long double RingRadius = 270;
constexpr long double SwayStep = 8;
// Scale applied before the division by depth: a sum of 100 at depth 512 lands 100 * 1024 / 512 =
// 200 pixels from the centre.
constexpr std::int32_t Focal = 1024;
constexpr std::int32_t CentreColumn = 160;
constexpr std::int32_t CentreRow = 100;
// A quad at ring n also reads ring n + 1, so the last ring can only close a quad, not start one.
constexpr int LastQuadRing = TubeRings - 2;
constexpr std::int16_t FogDepthStep = 80;
constexpr std::int16_t FogOffset = 50;
constexpr std::int16_t TextureEnd = 255;
// Differences above this show as 0. That also blanks small negative ones, which wrap high: 10 - 20
// is byte 246 and becomes 0.
constexpr std::uint8_t BrightestShown = 128;

// (r 1024) div d + centre in 32-bit two's complement, low 16 bits; d >= 1.
std::int16_t ScreenCoordinate(std::int32_t r, std::int16_t d, std::int32_t centre)
{
    // Multiplied as unsigned because a signed overflow would be undefined; the wrapped product is
    // then read as signed again for the division.
    const auto scaled = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) * static_cast<std::uint32_t>(Focal));
    // The division truncates toward zero: r = -1 at depth 1000 gives -1024 / 1000 = -1, at depth
    // 2000 it gives 0. The vector form must truncate the same way.
    const std::int32_t quotient = scaled / d;
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(quotient) + static_cast<std::uint32_t>(centre));
}

std::int16_t FogShade(std::int16_t depth)
{
    // One shade per 80 units of depth, starting at -50: depth 1 gives -50, depth 800 gives -40,
    // depth 4000 gives 0, and the largest depth, 32767, gives 359.
    return static_cast<std::int16_t>(depth / FogDepthStep - FogOffset);
}

#if defined(__SSE2__)
// Sixteen shown bytes from offset o.
inline void CompositeSixteen(const std::uint8_t* tube, const std::uint8_t* fog, std::uint8_t* screen, std::uint32_t o)
{
    const __m128i brightest = _mm_set1_epi8(static_cast<char>(BrightestShown));
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tube + o));
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fog + o));
    const __m128i v = _mm_sub_epi8(t, f);
    // SSE2 has no unsigned byte comparison, so a byte counts as at most 128 when its minimum with
    // 128 is itself: 128 stays, 129 is masked to 0.
    const __m128i shown = _mm_cmpeq_epi8(_mm_min_epu8(v, brightest), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(screen + o), _mm_and_si128(v, shown));
}
#endif

#if defined(TUBE_AVX2)
// The same 32 at a time, offsets first to end.
__attribute__((target("avx2"))) void CompositeRangeAvx2(const std::uint8_t* tube, const std::uint8_t* fog,
                                                        std::uint8_t* screen, std::uint32_t first, std::uint32_t end)
{
    const __m256i brightest = _mm256_set1_epi8(static_cast<char>(BrightestShown));
    // The distance from first to end must be a multiple of 32, or the last block would write past
    // end.
    for (std::uint32_t o = first; o < end; o += 32) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tube + o));
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fog + o));
        const __m256i v = _mm256_sub_epi8(t, f);
        const __m256i shown = _mm256_cmpeq_epi8(_mm256_min_epu8(v, brightest), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(screen + o), _mm256_and_si256(v, shown));
    }
}
#endif

#if defined(TUBE_AVX2)
// (r 1024) div d + centre for four decided sums r (below 2^20, so the
// product needs no wrap) and depths d from 1 to 32767: the quotient in
// double is within 2^-23 of the exact one, whose distance from the next
// whole number toward zero, where it is not whole, is at least 1/d, so its
// truncation is the integer division's.
__attribute__((target("avx2"))) inline __m128i ScreenCoordinates(__m256d r, __m256d d, std::int32_t centre)
{
    // Multiplying by a power of two is exact in double, so the division is the only step that
    // rounds.
    const __m256d scaled = _mm256_mul_pd(r, _mm256_set1_pd(Focal));
    return _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_div_pd(scaled, d)), _mm_set1_epi32(centre));
}

// Four 16-bit coordinates as doubles.
__attribute__((target("avx2"))) inline __m256d LoadCoordinates(const std::int16_t* from)
{
    // Loads exactly eight bytes, so the last group of four never reads past the arrays; every
    // 16-bit value is exact as a double.
    return _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from))));
}

__attribute__((target("avx2"))) void ProjectTubePointsAvx2(const std::int16_t* x, const std::int16_t* y,
                                                           const std::int16_t* z, int count, const TubeMatrix& matrix,
                                                           TubeRow* out)
{
    const float* M = matrix.M;
    // V[row][ring] is point i.
    int row = 0, ring = 0;
    // Steps to the next output place without dividing i. It must run once per point, on either
    // branch below, or all later vertices land in the wrong place.
    const auto next = [&row, &ring] {
        if (++ring == TubeRings) {
            ring = 0;
            ++row;
        }
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d px = LoadCoordinates(x + i), py = LoadCoordinates(y + i), pz = LoadCoordinates(z + i);
        // Starts with every lane marked decided; the three sums share this mask, so one doubtful
        // sum is enough to send its whole point to the scalar form.
        __m256d decided = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        const __m256d depth = NearestDots(M + 6, px, py, pz, decided);
        const __m256d across = NearestDots(M, px, py, pz, decided);
        const __m256d down = NearestDots(M + 3, px, py, pz, decided);
        // The depth's low 16 bits, 1 where they are 0 or less.
        const __m128i low = _mm_srai_epi32(_mm_slli_epi32(_mm256_cvtpd_epi32(depth), 16), 16);
        // Same floor as in ProjectTubePoint, and it keeps the divisor from being 0: a depth of
        // 40000 reads as -25536 in 16 bits and becomes 1.
        const __m128i d = _mm_max_epi32(low, _mm_set1_epi32(1));
        const __m256d dd = _mm256_cvtepi32_pd(d);
        alignas(16) std::int32_t columns[4], rows[4], depths[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(columns), ScreenCoordinates(across, dd, CentreColumn));
        _mm_store_si128(reinterpret_cast<__m128i*>(rows), ScreenCoordinates(down, dd, CentreRow));
        _mm_store_si128(reinterpret_cast<__m128i*>(depths), d);
        // Bit k is set when lane k's sign bit in the mask is clear.
        const int undecided = ~_mm256_movemask_pd(decided) & 15;
        for (int k = 0; k < 4; ++k) {
            TubeVertex& v = out[row][ring];
            next();
            if (undecided >> k & 1) [[unlikely]] {
                v = ProjectTubePoint(x[i + k], y[i + k], z[i + k], matrix);
            } else {
                // The casts keep the low 16 bits, as ScreenCoordinate does.
                v = {static_cast<std::int16_t>(columns[k]), static_cast<std::int16_t>(rows[k]),
                     static_cast<std::int16_t>(depths[k])};
            }
        }
    }
    // The last one to three points, continuing at the row and ring where the groups of four
    // stopped.
    for (; i < count; ++i, next()) out[row][ring] = ProjectTubePoint(x[i], y[i], z[i], matrix);
}
#endif

}  // namespace

void BuildRingCircle(std::int16_t* circle)
{
    for (int k = 0; k < RingCircleEntries; ++k) {
        circle[k] = static_cast<std::int16_t>(Round(RingRadius * std::sin(Pi * k / 128)));
    }
}

// Ring n swings by up to 8 n, so ring 0 stays still and ring 10 reaches at most 80. Raising q by
// one gives each ring the angle its lower neighbour had, so the wave runs toward higher rings.
void BuildTubeSway(std::uint32_t q, std::int16_t* sway)
{
    // q stays far below 2^31 (it counts 800-unit steps of 4 T), so the
    // difference is an ordinary signed one.
    const auto steps = static_cast<std::int32_t>(q);
    for (int n = 0; n < TubeRings; ++n) {
        // The remainder keeps the sign of n - steps and also shapes the wave: the sine repeats
        // every 10 steps, which does not divide 256. For n = 1 and q = 257, u is 0 and the sway 0,
        // where the unreduced -256 would give 5.
        const std::int32_t u = (n - steps) % 256;
        sway[n] = static_cast<std::int16_t>(Round(SwayStep * n * std::sin(Pi * u / 5)));
    }
}

// Entries 0 to 2 weigh x, y and z for the column, 3 to 5 for the row and 6 to 8 for the depth. The
// second angle does not enter the row's entries.
TubeMatrix MakeTubeMatrix(std::uint16_t a1, std::uint16_t a2, std::uint16_t a3)
{
    const long double a = AngleSin(a1), A = AngleNegCos(a1);
    const long double b = AngleSin(a2), B = AngleNegCos(a2);
    const long double c = AngleSin(a3), C = AngleNegCos(a3);
    TubeMatrix t;
    // Each entry is worked out in long double and rounded to float once, at the store; float steps
    // in between could shift the rounded sums.
    t.M[0] = static_cast<float>(B * A + b * c * a);
    t.M[1] = static_cast<float>(-B * a + A * b * c);
    t.M[2] = static_cast<float>(C * b);
    t.M[3] = static_cast<float>(C * a);
    t.M[4] = static_cast<float>(C * A);
    t.M[5] = static_cast<float>(-c);
    t.M[6] = static_cast<float>(-A * b + B * c * a);
    t.M[7] = static_cast<float>(b * a + B * A * c);
    t.M[8] = static_cast<float>(B * C);
    return t;
}

TubeVertex ProjectTubePoint(std::int16_t x, std::int16_t y, std::int16_t z, const TubeMatrix& matrix)
{
    const float* M = matrix.M;
    // The depth comes first because both coordinates divide by it. The cast keeps its low 16 bits,
    // so a sum beyond 32767 can turn negative and end up as 1.
    auto d = static_cast<std::int16_t>(RoundDot(M + 6, x, y, z));
    if (d <= 0) d = 1;
    const std::int32_t sx = RoundDot(M, x, y, z);
    const std::int32_t sy = RoundDot(M + 3, x, y, z);
    return {ScreenCoordinate(sx, d, CentreColumn), ScreenCoordinate(sy, d, CentreRow), d};
}

void ProjectTubePointsPlain(const std::int16_t* x, const std::int16_t* y, const std::int16_t* z, int count,
                            const TubeMatrix& matrix, TubeRow* out)
{
    // Points must come segment by segment, all rings of one before the next: point TubeRings is
    // ring 0 of row 1. The output needs a row for each segment begun.
    for (int i = 0; i < count; ++i) out[i / TubeRings][i % TubeRings] = ProjectTubePoint(x[i], y[i], z[i], matrix);
}

void ProjectTubePoints(const std::int16_t* x, const std::int16_t* y, const std::int16_t* z, int count,
                       const TubeMatrix& matrix, TubeRow* out)
{
#if defined(TUBE_AVX2)
    // Compiled-in AVX2 code may meet a processor without it, so the choice is made at run time.
    if (CanUseAvx2()) {
        ProjectTubePointsAvx2(x, y, z, count, matrix, out);
        return;
    }
#endif
    ProjectTubePointsPlain(x, y, z, count, matrix, out);
}

void DrawTubeTextured(const TubeRow* vertices, int segments, Page& texture, Page& destination)
{
    // No depths are compared between quads, so the order decides what stays visible: lower rings
    // are drawn later, over higher ones.
    for (int n = LastQuadRing; n >= 0; --n) {
        for (int m = segments - 1; m >= 0; --m) {
            const TubeVertex& p = vertices[m][n];
            // The corner at segment m, ring n alone decides for the quad; the other three are not
            // tested.
            if (p.D <= TubeNearDepth) continue;
            // The last segment joins segment 0, which closes the tube: with 16 segments, 15 pairs
            // with 0.
            const int next = m + 1 == segments ? 0 : m + 1;
            const TubeVertex& q = vertices[next][n];
            const TubeVertex& r = vertices[next][n + 1];
            const TubeVertex& s = vertices[m][n + 1];
            // Each quad shows the whole texture: p at (0, 0), q at (255, 0), r at (255, 255), s at
            // (0, 255). Both triangles share the edge from p to r with equal coordinates, so the
            // texture meets along it.
            DrawTriangleTextured(p.X, p.Y, q.X, q.Y, r.X, r.Y, 0, 0, TextureEnd, 0, TextureEnd, TextureEnd, &texture,
                                 &destination);
            DrawTriangleTextured(p.X, p.Y, s.X, s.Y, r.X, r.Y, 0, 0, 0, TextureEnd, TextureEnd, TextureEnd, &texture,
                                 &destination);
        }
    }
}

void DrawTubeFog(const TubeRow* vertices, int segments, Page& texture, Page& destination)
{
    // Quads below FirstFogRing draw no fog, so this pass leaves the destination as it was there.
    for (int n = LastQuadRing; n >= FirstFogRing; --n) {
        for (int m = segments - 1; m >= 0; --m) {
            const TubeVertex& p = vertices[m][n];
            if (p.D <= TubeNearDepth) continue;
            const int next = m + 1 == segments ? 0 : m + 1;
            const TubeVertex& q = vertices[next][n];
            const TubeVertex& r = vertices[next][n + 1];
            const TubeVertex& s = vertices[m][n + 1];
            // The corner's shade takes the place of the second texture coordinate, and the first
            // stays 0.
            DrawTriangleShaded(p.X, p.Y, q.X, q.Y, r.X, r.Y, 0, FogShade(p.D), 0, FogShade(q.D), 0, FogShade(r.D),
                               &texture, &destination);
            DrawTriangleShaded(p.X, p.Y, s.X, s.Y, r.X, r.Y, 0, FogShade(p.D), 0, FogShade(s.D), 0, FogShade(r.D),
                               &texture, &destination);
        }
    }
}

void DrawTubeTexturedAndFog(const TubeRow* vertices, int segments, Page& texture, Page& tube, Page& fog)
{
    // Pages that are one another's texture or the same page need the passes
    // one after the other.
    if (&texture == &tube || &texture == &fog || &tube == &fog) {
        DrawTubeTextured(vertices, segments, texture, tube);
        DrawTubeFog(vertices, segments, texture, fog);
        return;
    }
    // The fog's last triangle is the last the two passes would leave in
    // TriangleParams, or without fog the textured pass's last; the nearer
    // rings' textured ones come after it here. Triangles the fillers would
    // not draw are not handed to them, so only the corners of those last
    // triangles are kept and their block stored at the end.
    const TubeVertex* lastFog[3] = {};
    const TubeVertex* lastTextured[3] = {};
    // One walk serves both pages. Each page still gets its triangles in the order of its separate
    // pass, so overlaps come out the same.
    for (int n = LastQuadRing; n >= 0; --n) {
        const bool fogged = n >= FirstFogRing;
        for (int m = segments - 1; m >= 0; --m) {
            const TubeVertex& p = vertices[m][n];
            if (p.D <= TubeNearDepth) continue;
            const int next = m + 1 == segments ? 0 : m + 1;
            const TubeVertex& q = vertices[next][n];
            const TubeVertex& r = vertices[next][n + 1];
            const TubeVertex& s = vertices[m][n + 1];
            const bool first = !TriangleOffPage(p.X, p.Y, q.X, q.Y, r.X, r.Y);
            const bool second = !TriangleOffPage(p.X, p.Y, s.X, s.Y, r.X, r.Y);
            const TubeVertex** last = fogged ? lastFog : lastTextured;
            // The second triangle, p, s, r, is the last of a quad, so its corners are kept, even
            // when it is off the page, since the separate passes hand it on regardless. The
            // pointers refer to the caller's vertices.
            last[0] = &p;
            last[1] = &s;
            last[2] = &r;
            if (!fogged) {
                if (first) {
                    DrawTriangleTextured(p.X, p.Y, q.X, q.Y, r.X, r.Y, 0, 0, TextureEnd, 0, TextureEnd, TextureEnd,
                                         &texture, &tube);
                }
                if (second) {
                    DrawTriangleTextured(p.X, p.Y, s.X, s.Y, r.X, r.Y, 0, 0, 0, TextureEnd, TextureEnd, TextureEnd,
                                         &texture, &tube);
                }
                continue;
            }
            if (first) {
                DrawTriangleTexturedAndShaded(p.X, p.Y, q.X, q.Y, r.X, r.Y, 0, 0, TextureEnd, 0, TextureEnd, TextureEnd,
                                              FogShade(p.D), FogShade(q.D), FogShade(r.D), &texture, &tube, &fog);
            }
            if (second) {
                DrawTriangleTexturedAndShaded(p.X, p.Y, s.X, s.Y, r.X, r.Y, 0, 0, 0, TextureEnd, TextureEnd, TextureEnd,
                                              FogShade(p.D), FogShade(s.D), FogShade(r.D), &texture, &tube, &fog);
            }
        }
    }
    // The separate fog pass would run last, so its triangle wins. If no quad passed the depth
    // test, TriangleParams is left untouched.
    if (lastFog[0]) {
        const TubeVertex &p = *lastFog[0], &s = *lastFog[1], &r = *lastFog[2];
        TriangleParams = {p.X, p.Y, 0, FogShade(p.D), s.X,      s.Y, 0, FogShade(s.D),
                          r.X, r.Y, 0, FogShade(r.D), &texture, &fog};
    } else if (lastTextured[0]) {
        const TubeVertex &p = *lastTextured[0], &s = *lastTextured[1], &r = *lastTextured[2];
        TriangleParams = {p.X, p.Y, 0, 0, s.X, s.Y, 0, TextureEnd, r.X, r.Y, TextureEnd, TextureEnd, &texture, &tube};
    }
}

void CompositeTubeScalar(const Page& tube, const Page& fog, std::uint8_t* screen)
{
    // Runs downward one byte at a time, which fixes the result when the screen overlaps a page.
    // Offset 0 is not written.
    for (int o = static_cast<int>(PictureBytes) - 1; o >= 1; --o) {
        const auto offset = static_cast<std::uint16_t>(o);
        const auto v = static_cast<std::uint8_t>(tube[offset] - fog[offset]);
        screen[o] = v > BrightestShown ? 0 : v;
    }
}

void CompositeTube(const Page& tube, const Page& fog, std::uint8_t* screen)
{
#if defined(__SSE2__)
    // Apart from the pages, the screen's bytes can be written in any order:
    // offsets 16 .. 63999 in blocks, then 15 down to 1.
    if (!RangesOverlap(screen, PictureBytes, tube.data(), PageBytes) &&
        !RangesOverlap(screen, PictureBytes, fog.data(), PageBytes)) {
#if defined(TUBE_AVX2)
        // With AVX2 offsets 32 .. 63999 are 1999 blocks of 32, then 16 .. 31.
        static_assert((PictureBytes - 32) % 32 == 0);
        if (CanUseAvx2()) {
            CompositeRangeAvx2(tube.data(), fog.data(), screen, 32, PictureBytes);
            // A 32-byte block from offset 0 would overwrite byte 0, so the bytes below 32 are
            // split into this block and the loop for 15 to 1.
            CompositeSixteen(tube.data(), fog.data(), screen, 16);
        } else {
            for (std::uint32_t o = 16; o < PictureBytes; o += 16) CompositeSixteen(tube.data(), fog.data(), screen, o);
        }
#else
        for (std::uint32_t o = 16; o < PictureBytes; o += 16) CompositeSixteen(tube.data(), fog.data(), screen, o);
#endif
        // The offset is unsigned, so the loop has to stop at 1; a test for o >= 0 would never
        // fail.
        for (std::uint32_t o = 15; o >= 1; --o) {
            const auto v = static_cast<std::uint8_t>(tube.bytes[o] - fog.bytes[o]);
            screen[o] = v > BrightestShown ? 0 : v;
        }
        return;
    }
#endif
    // Reached without SSE2 or when the screen overlaps a page; blocks could then read bytes at
    // other times than the downward order does.
    CompositeTubeScalar(tube, fog, screen);
}
