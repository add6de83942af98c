// Checking the points of a tube's frame against figures worked out apart
// from the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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
