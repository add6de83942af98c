// The object file loader and the preparation the run gives the object:
// centring, normals and the swelling of its shape.
//
// The loader ends the program for two faults of a file's bytes: a file
// shorter than its header promises (the runtime's short read) and a face
// naming a point that is not there. Those ends are the program's clean
// answer to such a file, so those inputs are counted and not run; every
// other input must load and be prepared without any end of the program,
// and libFuzzer reports an end through Halt as a finding. The engine is
// installed with room for the largest object and the heap never runs out,
// so the memory checks cannot end a run either.
#include <cstddef>
#include <cstdint>

#include "engine/engine_settings.h"
#include "engine/mesh.h"
#include "engine/object_file.h"
#include "engine/object_prep.h"
#include "engine/scene_arrays.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::size_t HeaderBytes = 4;
constexpr std::size_t EntryBytes = 6;

std::uint16_t Unit(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// True when the loader reads the whole object: every point and face the
// header promises is there, and every corner names one of the points.
bool LoadsWhole(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderBytes) return false;
    const std::size_t points = std::size_t{Unit(data)} + 1;
    const std::size_t faces = std::size_t{Unit(data + 2)} + 1;
    if (size < HeaderBytes + EntryBytes * (points + faces)) return false;
    const std::uint8_t* corners = data + HeaderBytes + EntryBytes * points;
    for (std::size_t i = 0; i < 3 * faces; ++i) {
        if (Unit(corners + 2 * i) >= points) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartQuietPlatform();
    InitEngine();
    InstallEngine(65535, 65535);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!LoadsWhole(data, size)) return 0;
    Mesh mesh;
    LoadObject(WriteScratchFile(data, size), mesh);
    CentreObject(mesh);
    Calcnormals(mesh);
    DeformObject(mesh, 100, 140, 100, 0);
    FreeObject(mesh);
    return 0;
}
