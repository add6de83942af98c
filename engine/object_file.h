// Object files (".vex"): little-endian, no signature. PointMax and FaceMax
// (16 bits each), then the points (x, y, z signed 16-bit), then the faces
// (three unsigned 16-bit point indices).
#pragma once

#include <string_view>

#include "engine/mesh.h"

// Loads the file, opened under exactly this name, into the mesh, which then
// owns its arrays. A missing file, too little memory or a face naming a
// point that the file does not hold end the program with code 1; a file
// shorter than its header promises is the runtime's short-read error.
void LoadObject(std::string_view fileName, Mesh& mesh);
// Releases the nine arrays; the counts stay.
void FreeObject(Mesh& mesh);
