// The object file format ".vex": little-endian, no signature; the index of
// the last point and of the last face (16-bit each), then the points
// (x, y, z, signed 16-bit) and the faces (a, b, c, unsigned 16-bit).
#pragma once

#include <cstdint>
#include <vector>

#include "ball_mesh.h"

std::vector<std::uint8_t> EncodeVex(const BallMesh& mesh);
