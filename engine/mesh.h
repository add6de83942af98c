// A 3D object: points and the triangles that name three of them each.
#pragma once

#include <cstdint>

struct Mesh {
    std::uint16_t FaceMax = 0;  // index of the last face
    std::uint16_t PointMax = 0;  // index of the last point
    // PointMax + 6 entries each.
    std::int16_t* X = nullptr;
    std::int16_t* Y = nullptr;
    std::int16_t* Z = nullptr;
    // FaceMax + 6 entries each: the corners of every face.
    std::uint16_t* A = nullptr;
    std::uint16_t* B = nullptr;
    std::uint16_t* C = nullptr;
    // PointMax + 8 entries each: the unit normal per point, stored as 127 + n.
    std::uint8_t* NX = nullptr;
    std::uint8_t* NY = nullptr;
    std::uint8_t* NZ = nullptr;
};
