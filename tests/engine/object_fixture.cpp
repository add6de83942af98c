/*
 * Builds test input for the engine in two forms from the same point and face lists: the bytes of
 * an object file, which a scratch directory can put on disk, and a mesh in memory whose pointers
 * lead into vectors owned by its holder.
 */
#include "object_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Low byte first, whatever the host's byte order: 0x1234 goes out as 0x34, 0x12.
void PutUnit(std::vector<std::uint8_t>& bytes, std::uint16_t v)
{
    bytes.push_back(static_cast<std::uint8_t>(v & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::vector<std::uint8_t> ObjectFileBytes(const std::vector<Point16>& points, const std::vector<Face16>& faces)
{
    std::vector<std::uint8_t> bytes;
    // The header holds the highest index, not the count: 3 points give 2, and 65536 still fit as
    // 65535. An empty list wraps to 65535 too, so pass at least one of each.
    PutUnit(bytes, static_cast<std::uint16_t>(points.size() - 1));
    PutUnit(bytes, static_cast<std::uint16_t>(faces.size() - 1));
    for (const Point16& p : points) {
        PutUnit(bytes, static_cast<std::uint16_t>(p.x));
        PutUnit(bytes, static_cast<std::uint16_t>(p.y));
        PutUnit(bytes, static_cast<std::uint16_t>(p.z));
    }
    for (const Face16& f : faces) {
        PutUnit(bytes, f.a);
        PutUnit(bytes, f.b);
        PutUnit(bytes, f.c);
    }
    return bytes;
}

ScratchDir::ScratchDir()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/engine-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::filesystem::remove_all(path_);
}

std::string ScratchDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const std::string path = path_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TestMesh::TestMesh(const std::vector<Point16>& points, const std::vector<Face16>& faces)
{
    for (const Point16& p : points) {
        x_.push_back(p.x);
        y_.push_back(p.y);
        z_.push_back(p.z);
    }
    for (const Face16& f : faces) {
        a_.push_back(f.a);
        b_.push_back(f.b);
        c_.push_back(f.c);
    }
    // The spare entries past the last point or face are zero.
    x_.resize(points.size() + 6);
    y_.resize(points.size() + 6);
    z_.resize(points.size() + 6);
    a_.resize(faces.size() + 6);
    b_.resize(faces.size() + 6);
    c_.resize(faces.size() + 6);
    nx_.resize(points.size() + 8);
    ny_.resize(points.size() + 8);
    nz_.resize(points.size() + 8);
    mesh.PointMax = static_cast<std::uint16_t>(points.size() - 1);
    mesh.FaceMax = static_cast<std::uint16_t>(faces.size() - 1);
    // Taken only after the last resize, which may move the storage; the pointers hold as long as
    // these vectors are neither resized nor destroyed.
    mesh.X = x_.data();
    mesh.Y = y_.data();
    mesh.Z = z_.data();
    mesh.A = a_.data();
    mesh.B = b_.data();
    mesh.C = c_.data();
    mesh.NX = nx_.data();
    mesh.NY = ny_.data();
    mesh.NZ = nz_.data();
}
