// One-time preparation of a loaded object: centring, per-point normals and
// the diagonal swelling of its shape.
#pragma once

#include <cstdint>

#include "engine/mesh.h"

// Moves the object so that its bounding box is centred on the origin.
void CentreObject(Mesh& mesh);
// Fills NX, NY, NZ with the average of the unit normals (length at most 124)
// of the faces at each point. Borrows ScreenX, ScreenY and PointDepth, so
// the engine must be installed with room for the object; otherwise the
// program ends with code 1.
void Calcnormals(Mesh& mesh);
// Each coordinate c becomes c + Round(c * sin(pi * f / period) / 6), with
// f = x + y + z + phase of the point before it moves.
void DeformObject(Mesh& mesh, std::int16_t periodX, std::int16_t periodY, std::int16_t periodZ, std::int16_t phase);
