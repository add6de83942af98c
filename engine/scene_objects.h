// What the frame's scene holds besides the scene arrays: how many objects,
// visible faces and scene points it has so far, and one slot per object
// telling the renderer where and how that object's faces are drawn.
#pragma once

#include <cstdint>

#include "gfx/page.h"

extern std::uint16_t ObjectCount;
extern std::uint16_t FaceTotal;
extern std::uint16_t PointTotal;

struct SceneObject {
    // FaceTotal after this object: its faces run from the previous slot's
    // FaceEnd up to, not including, this one.
    std::uint16_t FaceEnd;
    Page* Texture;  // 256 x 256 texture page of its triangles
    Page* Destination;  // page its faces are drawn into
    std::uint8_t Type;  // render type
    std::uint8_t Colour;  // colour of its lines
};

constexpr int MaxSceneObjects = 100;
// Slots 1 .. MaxSceneObjects; slot k is the k-th object of the frame, and
// slot 0 is not used.
extern SceneObject ObjectSlot[MaxSceneObjects + 1];
