// The ball as points and triangles.
//
// Faces are wound counter-clockwise seen from outside: (B - A) x (C - A),
// which is also the normal that Calcnormals forms, points away from the
// centre. The object part looks at the ball from inside (its eye lies
// within the radius) and draws only faces with a negative screen cross
// product, which is how the inner side of these faces projects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shape_text.h"

struct BallPoint {
    std::int16_t x, y, z;
};

struct BallFace {
    std::uint16_t a, b, c;
};

struct BallMesh {
    std::vector<BallPoint> points;
    std::vector<BallFace> faces;
    std::string error;  // empty when every point lies within the limits
};

// Points: the north pole, the rings from north to south, the south pole.
BallMesh MakeBall(const BallShape& shape);
