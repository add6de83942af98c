// Building the frame's scene: objects are rotated, projected onto the page,
// culled by facing and depth, and given texture coordinates from their
// normals. The results go to the scene arrays (engine/scene_arrays.h) and
// the object slots (engine/scene_objects.h), ready for SortFaces and the
// renderer.
#pragma once

#include <cstdint>

#include "engine/mesh.h"
#include "gfx/page.h"

// Empties the scene: no objects, faces or points.
void ClearScene();

// Adds the mesh turned by alpha, beta and gamma, its centre on the page at
// (centreX, centreY) and pushed depthOffset into the depth. Only faces that
// face the way ShowNegative / ShowPositive allow and whose depth key lies
// strictly between DepthFarLimit and DepthNearLimit are kept; an object
// that keeps none is not registered. Type 4 keeps the texture fixed on the
// object, every other type turns the normals with it. The engine not
// installed, too little room for the object's faces or points, or more than
// MaxSceneObjects objects in one frame end the program with code 1.
void ADDOBJECT(const Mesh& mesh, std::uint16_t alpha, std::uint16_t beta, std::uint16_t gamma, std::uint8_t colour,
               std::int16_t centreX, std::int16_t centreY, std::int16_t depthOffset, std::uint8_t type, Page* texture,
               Page* destination);
