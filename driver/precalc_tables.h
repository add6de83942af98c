// The steps of the precalculation that compute table contents, apart from
// the smoothing passes and the pushes into the blocks.
#pragma once

#include <cstdint>

#include "gfx/page.h"
#include "parts/run_data.h"

// Fills SinInt and CosInt.
void BuildIntSines();

// Random(n) of the program, or a fixed sequence in the tests.
using RandomSource = std::uint32_t (*)(std::uint32_t n);

// Table4: the folded distance from (160, 100), mirrored four ways.
void FourFoldDistanceMap(Page& page);

// The plasma of Table5 and Table6: a 128 x 128 grid of two cosine waves
// plus noise, each cell doubled to 2 x 2, into the texture.
void PlasmaGrid(Page& texture, RandomSource random);
// The horizontal slope of the (smoothed) plasma, with noise, 0 .. 127.
void PlasmaRelief(const Page& texture, Page& relief, RandomSource random);
// Low plasma (below 15) is floored at 15 and marked by +128 in the relief.
void FloorPlasma(Page& texture, Page& relief);

// Table7 before smoothing: a noise ramp, bright in the middle rows and
// columns, taken modulo 127 (v = -1 stores 255).
void NoiseRamp(Page& texture, RandomSource random);

// Table8 before its folds: diagonal cosine stripes plus noise, 0 .. 127.
void StripeNoise(Page& texture, RandomSource random);
// The diamond pattern of Table8's folds (period 128 in x and y).
bool DiamondFolds(std::int32_t i, std::int32_t j);
// First fold: value becomes 128 - value inside the diamonds.
void FoldAboutMiddle(Page& texture);
// Second fold: value becomes its negation modulo 256 inside the diamonds.
void FoldNegate(Page& texture);

// Table9: a radial sine bowl around (159, 99), values 0 .. 102.
void RadialSineBowl(Page& page);

// Table12's ground: every byte of the page raised by Random(260), wrapping.
void AddNoise(Page& page, RandomSource random);
