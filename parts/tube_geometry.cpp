#include "parts/tube_geometry.h"

#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/rotation.h"
#include "engine/triangle_fill.h"
#include "gfx/byte_ranges.h"
#include "gfx/real_math.h"

namespace {

constexpr long double RingRadius = 270;
constexpr long double SwayStep = 8;
constexpr std::int32_t Focal = 1024;
constexpr std::int32_t CentreColumn = 160;
constexpr std::int32_t CentreRow = 100;
constexpr int LastQuadRing = TubeRings - 2;
constexpr std::int16_t FogDepthStep = 80;
constexpr std::int16_t FogOffset = 50;
constexpr std::int16_t TextureEnd = 255;
constexpr std::uint8_t BrightestShown = 128;

// (r 1024) div d + centre in 32-bit two's complement, low 16 bits; d >= 1.
std::int16_t ScreenCoordinate(std::int32_t r, std::int16_t d, std::int32_t centre)
{
    const auto scaled = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) * static_cast<std::uint32_t>(Focal));
    const std::int32_t quotient = scaled / d;
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(quotient) + static_cast<std::uint32_t>(centre));
}

std::int16_t FogShade(std::int16_t depth)
{
    return static_cast<std::int16_t>(depth / FogDepthStep - FogOffset);
}

// Every ring's sway at every remainder u = -255 .. 255, each made by the
// formula on its first use: the remainders move on once in 200 ticks, and
// the frame would otherwise take 15 extended sines, which the page works
// out in software.
constexpr int SwayRemainders = 511;
struct SwayValues {
    bool made[TubeRings][SwayRemainders];
    std::int16_t sway[TubeRings][SwayRemainders];
};

}  // namespace

void BuildRingCircle(std::int16_t* circle)
{
    for (int k = 0; k < RingCircleEntries; ++k) {
        circle[k] = static_cast<std::int16_t>(Round(RingRadius * std::sin(Pi * k / 128)));
    }
}

void BuildTubeSway(std::uint32_t q, std::int16_t* sway)
{
    // q stays far below 2^31 (it counts 800-unit steps of 4 T), so the
    // difference is an ordinary signed one.
    const auto steps = static_cast<std::int32_t>(q);
    static SwayValues values{};
    for (int n = 0; n < TubeRings; ++n) {
        const std::int32_t u = (n - steps) % 256;
        const auto k = static_cast<std::size_t>(u + 255);
        if (!values.made[n][k]) {
            values.sway[n][k] = static_cast<std::int16_t>(Round(SwayStep * n * std::sin(Pi * u / 5)));
            values.made[n][k] = true;
        }
        sway[n] = values.sway[n][k];
    }
}

TubeMatrix MakeTubeMatrix(std::uint16_t a1, std::uint16_t a2, std::uint16_t a3)
{
    const long double a = AngleSin(a1), A = AngleNegCos(a1);
    const long double b = AngleSin(a2), B = AngleNegCos(a2);
    const long double c = AngleSin(a3), C = AngleNegCos(a3);
    TubeMatrix t;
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
    auto d = static_cast<std::int16_t>(RoundDot(M + 6, x, y, z));
    if (d <= 0) d = 1;
    const std::int32_t sx = RoundDot(M, x, y, z);
    const std::int32_t sy = RoundDot(M + 3, x, y, z);
    return {ScreenCoordinate(sx, d, CentreColumn), ScreenCoordinate(sy, d, CentreRow), d};
}

void DrawTubeTextured(const TubeRow* vertices, int segments, Page& texture, Page& destination)
{
    for (int n = LastQuadRing; n >= 0; --n) {
        for (int m = segments - 1; m >= 0; --m) {
            const TubeVertex& p = vertices[m][n];
            if (p.D <= TubeNearDepth) continue;
            const int next = (m + 1) % segments;
            const TubeVertex& q = vertices[next][n];
            const TubeVertex& r = vertices[next][n + 1];
            const TubeVertex& s = vertices[m][n + 1];
            DrawTriangleTextured(p.X, p.Y, q.X, q.Y, r.X, r.Y, 0, 0, TextureEnd, 0, TextureEnd, TextureEnd, &texture,
                                 &destination);
            DrawTriangleTextured(p.X, p.Y, s.X, s.Y, r.X, r.Y, 0, 0, 0, TextureEnd, TextureEnd, TextureEnd, &texture,
                                 &destination);
        }
    }
}

void DrawTubeFog(const TubeRow* vertices, int segments, Page& texture, Page& destination)
{
    for (int n = LastQuadRing; n >= FirstFogRing; --n) {
        for (int m = segments - 1; m >= 0; --m) {
            const TubeVertex& p = vertices[m][n];
            if (p.D <= TubeNearDepth) continue;
            const int next = (m + 1) % segments;
            const TubeVertex& q = vertices[next][n];
            const TubeVertex& r = vertices[next][n + 1];
            const TubeVertex& s = vertices[m][n + 1];
            DrawTriangleShaded(p.X, p.Y, q.X, q.Y, r.X, r.Y, 0, FogShade(p.D), 0, FogShade(q.D), 0, FogShade(r.D),
                               &texture, &destination);
            DrawTriangleShaded(p.X, p.Y, s.X, s.Y, r.X, r.Y, 0, FogShade(p.D), 0, FogShade(s.D), 0, FogShade(r.D),
                               &texture, &destination);
        }
    }
}

void CompositeTubeScalar(const Page& tube, const Page& fog, std::uint8_t* screen)
{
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
    // offsets 16 .. 63999 sixteen at a time, then 15 down to 1.
    if (!RangesOverlap(screen, PictureBytes, tube.data(), PageBytes) &&
        !RangesOverlap(screen, PictureBytes, fog.data(), PageBytes)) {
        const __m128i brightest = _mm_set1_epi8(static_cast<char>(BrightestShown));
        for (std::uint32_t o = 16; o < PictureBytes; o += 16) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tube.data() + o));
            const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fog.data() + o));
            const __m128i v = _mm_sub_epi8(t, f);
            const __m128i shown = _mm_cmpeq_epi8(_mm_min_epu8(v, brightest), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(screen + o), _mm_and_si128(v, shown));
        }
        for (std::uint32_t o = 15; o >= 1; --o) {
            const auto v = static_cast<std::uint8_t>(tube.bytes[o] - fog.bytes[o]);
            screen[o] = v > BrightestShown ? 0 : v;
        }
        return;
    }
#endif
    CompositeTubeScalar(tube, fog, screen);
}
