// Checking the points of a tube's frame against figures worked out apart
// from the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "part_test_support.h"
#include "parts/tube_geometry.h"
#include "platform/timer.h"

// The vertex of segment m on ring n.
struct TubePoint {
    int m, n;
    TubeVertex v;
};

struct TubeFramePoints {
    std::uint32_t t;
    std::vector<TubePoint> points;
};

// Each case's frame drawn at its Ticks; its chosen vertices as worked out.
template <class Frame>
void ExpectTubePoints(const std::vector<TubeFramePoints>& cases, Frame frame, const TubeVertex (*vertices)[TubeRings])
{
    for (const TubeFramePoints& c : cases) {
        SetTicks(c.t);
        frame();
        for (const TubePoint& p : c.points) {
            const TubeVertex& v = vertices[p.m][p.n];
            EXPECT_EQ(v.X, p.v.X) << "T " << c.t << " V[" << p.m << "][" << p.n << "]";
            EXPECT_EQ(v.Y, p.v.Y) << "T " << c.t << " V[" << p.m << "][" << p.n << "]";
            EXPECT_EQ(v.D, p.v.D) << "T " << c.t << " V[" << p.m << "][" << p.n << "]";
        }
    }
}

// The vertex by the extended sums, the projection's own form.
inline TubeVertex ExtendedTubePoint(std::int16_t x, std::int16_t y, std::int16_t z, const TubeMatrix& matrix)
{
    auto d = static_cast<std::int16_t>(ExtendedRoundDot(matrix.M + 6, x, y, z));
    if (d <= 0) d = 1;
    const auto screen = [d](std::int32_t r, std::uint32_t centre) {
        const auto scaled = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) * 1024u);
        return static_cast<std::int16_t>(static_cast<std::uint32_t>(scaled / d) + centre);
    };
    return {screen(ExtendedRoundDot(matrix.M, x, y, z), 160), screen(ExtendedRoundDot(matrix.M + 3, x, y, z), 100), d};
}

inline ::testing::AssertionResult ProjectsAsExtended(std::int16_t x, std::int16_t y, std::int16_t z,
                                                     const TubeMatrix& matrix)
{
    const TubeVertex v = ProjectTubePoint(x, y, z, matrix);
    const TubeVertex e = ExtendedTubePoint(x, y, z, matrix);
    if (v.X == e.X && v.Y == e.Y && v.D == e.D) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ", " << z << ") projects to (" << v.X << ", "
                                         << v.Y << ", " << v.D << "), the extended sums to (" << e.X << ", " << e.Y
                                         << ", " << e.D << ")";
}
