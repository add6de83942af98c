/*
 * Flattens a mesh into .vex bytes in one pass, with PutWord putting the low byte of each value
 * first.
 */
#include "vex_writer.h"

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::vector<std::uint8_t> EncodeVex(const BallMesh& mesh)
{
    std::vector<std::uint8_t> out;
    // Last index, not count: 162 points write 161, bytes A1 00.
    PutWord(out, static_cast<std::uint16_t>(mesh.points.size() - 1));
    PutWord(out, static_cast<std::uint16_t>(mesh.faces.size() - 1));
    for (const BallPoint& p : mesh.points) {
        // The cast keeps the two's complement bits, so -2 becomes FE FF.
        for (std::int16_t v : {p.x, p.y, p.z}) PutWord(out, static_cast<std::uint16_t>(v));
    }
    for (const BallFace& f : mesh.faces) {
        for (std::uint16_t v : {f.a, f.b, f.c}) PutWord(out, v);
    }
    return out;
}
