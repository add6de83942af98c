// The four 320 x 200 maps of the precalculation, around a centre (cx, cy):
// 64000 bytes, row-major, written into a page.
#pragma once

#include <cstdint>

#include "gfx/page.h"

// Round(sqrt(|dx*dx + dy*dy|)) with the squares and their sum wrapping in
// 16 bits: beyond a radius of about 181 the value folds back.
std::int32_t FoldedDistance(std::int16_t dx, std::int16_t dy);

// Round(arctan(adx / aq) * 256 / pi) in extended precision, for adx >= 0
// and aq > 0 (0 .. 128).
std::int32_t RoundedAngle(std::int32_t adx, std::int32_t aq);

// The angle of each pixel around the centre, 0 .. 255 a turn, times scale.
void AngleMap(std::int16_t cx, std::int16_t cy, Page& page, std::uint16_t scale);
// As AngleMap, with the upper half of the angles mirrored onto the lower.
void MirroredAngleMap(std::int16_t cx, std::int16_t cy, Page& page, std::uint16_t scale);
// k div (distance + 20), the distance at least 3.
void InverseDistanceMap(std::int16_t cx, std::int16_t cy, Page& page, std::int16_t k);
// The distance plus a sine ripple of amplitude 20 and period 48, never 0.
void RippleDistanceMap(std::int16_t cx, std::int16_t cy, Page& page);
