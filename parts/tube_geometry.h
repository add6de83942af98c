// The flight through a textured tube that the twisting tube and the
// breathing tube share: the ring circle, the sway of the rings, the tumble
// matrix, the projection of a tube point, the textured and the fog pass
// over the tube's quads, and the picture minus the fog into the Screen.
#pragma once

#include <cstdint>

#include "gfx/page.h"

constexpr int TubeRings = 15;
constexpr int RingCircleEntries = 256;
// Only quads whose first corner lies deeper than this are drawn.
constexpr std::int16_t TubeNearDepth = 100;
// The fog covers the far rings only.
constexpr int FirstFogRing = 8;

// R[k] = Round(270 sin(pi k / 128)), k = 0 .. 255.
void BuildRingCircle(std::int16_t* circle);

// The sway of ring n = 0 .. 14: Round(8 n sin(pi u / 5)) with u = (n - q)
// rem 256, the remainder of truncating division (negative when q > n).
void BuildTubeSway(std::uint32_t q, std::int16_t* sway);

// The tumble from the roll a1 and the tilts a2 and a3 (16-bit angles), with
// a = S(a1), A = K(a1), b = S(a2), B = K(a2), c = S(a3), C = K(a3):
//   M0 = B A + b c a   M1 = -B a + A b c   M2 = C b
//   M3 = C a           M4 = C A            M5 = -c
//   M6 = -A b + B c a  M7 = b a + B A c    M8 = B C
// each computed in extended precision and kept in single precision.
struct TubeMatrix {
    float M[9];
};
TubeMatrix MakeTubeMatrix(std::uint16_t a1, std::uint16_t a2, std::uint16_t a3);

// A projected tube point: screen column, screen row, depth.
struct TubeVertex {
    std::int16_t X, Y, D;
};
// D = Round(x M6 + y M7 + z M8) in 16 bits, 1 when that is 0 or less;
// X = (Round(x M0 + y M1 + z M2) 1024) div D + 160 and Y likewise from
// M3 .. M5 and 100, in 32 bits with truncating division, kept as their low
// 16 bits (points at or behind the viewer land anywhere; the fillers clip).
TubeVertex ProjectTubePoint(std::int16_t x, std::int16_t y, std::int16_t z, const TubeMatrix& matrix);

// Vertices V[m][n] of segment m and ring n. A quad joins segments m and
// (m + 1) mod segments of rings n and n + 1.
using TubeRow = TubeVertex[TubeRings];

// V[i div 15][i mod 15] = ProjectTubePoint(x[i], y[i], z[i], matrix) for
// i = 0 .. count - 1, four points at a time with AVX2.
void ProjectTubePoints(const std::int16_t* x, const std::int16_t* y, const std::int16_t* z, int count,
                       const TubeMatrix& matrix, TubeRow* out);
// The same one point at a time, the form the faster one must match.
void ProjectTubePointsPlain(const std::int16_t* x, const std::int16_t* y, const std::int16_t* z, int count,
                            const TubeMatrix& matrix, TubeRow* out);

// The whole texture on every quad of rings 13 down to 0, segments from the
// last down to 0, where V[m][n] is deeper than TubeNearDepth: far quads
// first, the near ones over them.
void DrawTubeTextured(const TubeRow* vertices, int segments, Page& texture, Page& destination);
// The same quads of rings 13 down to 8 shaded with (corner's D div 80) - 50;
// the texture is not read.
void DrawTubeFog(const TubeRow* vertices, int segments, Page& texture, Page& destination);
// DrawTubeTextured into tube, then DrawTubeFog into fog: the same pages and
// TriangleParams, the fog's quads drawn with their textured twins from one
// walk of their edges.
void DrawTubeTexturedAndFog(const TubeRow* vertices, int segments, Page& texture, Page& tube, Page& fog);

// screen[o] = (tube[o] - fog[o]) mod 256 for o = 63999 down to 1, with
// values above 128 shown as 0; offset 0 is not written.
void CompositeTube(const Page& tube, const Page& fog, std::uint8_t* screen);
// The same one byte at a time, the form the faster one must match.
void CompositeTubeScalar(const Page& tube, const Page& fog, std::uint8_t* screen);
