// Object files and meshes for the engine's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/mesh.h"

struct Point16 {
    std::int16_t x, y, z;
};
struct Face16 {
    std::uint16_t a, b, c;
};

// The bytes of an object file, its header from the counts.
std::vector<std::uint8_t> ObjectFileBytes(const std::vector<Point16>& points, const std::vector<Face16>& faces);

// A fresh directory, removed with its files when the fixture goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A mesh held by the test (arrays sized as the loader sizes them).
class TestMesh {
public:
    TestMesh(const std::vector<Point16>& points, const std::vector<Face16>& faces);
    Mesh mesh;

private:
    std::vector<std::int16_t> x_, y_, z_;
    std::vector<std::uint16_t> a_, b_, c_;
    std::vector<std::uint8_t> nx_, ny_, nz_;
};
