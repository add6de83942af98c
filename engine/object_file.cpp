/*
 * Reads a 3D object from its file into a Mesh and gives its arrays back. The file starts with the
 * last point index and the last face index, followed by three coordinates for each point and three
 * corners for each face. LoadObject sizes the arrays from the two indices, and FreeObject works
 * out the same sizes again from the mesh, so the indices must not change in between. A missing
 * file or a bad corner ends the program with a message, so a return means success.
 */
#include "engine/object_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/engine_memory.h"
#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/halt.h"
#include "platform/system.h"

namespace {

std::size_t CoordinateEntries(const Mesh& mesh)
{
    // PointMax is an index, so PointMax + 1 entries are used and five are spare. The sum is made
    // in size_t, so it cannot wrap at 65535.
    return std::size_t{mesh.PointMax} + 6;
}
std::size_t NormalEntries(const Mesh& mesh)
{
    return std::size_t{mesh.PointMax} + 8;
}
std::size_t CornerEntries(const Mesh& mesh)
{
    return std::size_t{mesh.FaceMax} + 6;
}

// The file holds 16-bit units, low byte first.
std::uint16_t Unit(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

void ReadUnits(InputFile& file, std::vector<std::uint8_t>& bytes, std::size_t units)
{
    // The one buffer serves every read; resizing can move it, so pointers into it do not outlive
    // the next call.
    bytes.resize(2 * units);
    file.ReadExactOrHalt(bytes.data(), bytes.size());
}

[[noreturn]] void FileNotFound(std::string_view fileName)
{
    SetTextMode();
    WriteText("File not found ");
    WriteLine(fileName);
    UninstallEngine();
    Halt(1);
}

// A corner beyond the last point would make every later user of the object
// read outside its arrays.
[[noreturn]] void BadCorner(std::string_view fileName, std::uint32_t face, std::uint16_t corner, std::uint16_t pointMax)
{
    SetTextMode();
    WriteText("Bad object file ");
    WriteLine(fileName);
    WriteText("Face ");
    WriteText(static_cast<unsigned long>(face));
    WriteText(" names point ");
    WriteText(unsigned{corner});
    WriteText(", last point is ");
    WriteLine(pointMax);
    UninstallEngine();
    Halt(1);
}

void VerboseLine(std::string_view label, long long value)
{
    WriteText(label);
    WriteLine(value);
}

}  // namespace

void LoadObject(std::string_view fileName, Mesh& mesh)
{
    // Taken before anything is allocated, as the base for both the memory check and the verbose
    // figures.
    const std::int32_t free0 = FreeMemory();
    InputFile file;
    if (fileName.empty() || !file.Open(fileName)) FileNotFound(fileName);

    std::vector<std::uint8_t> bytes;
    ReadUnits(file, bytes, 2);
    mesh.PointMax = Unit(&bytes[0]);
    mesh.FaceMax = Unit(&bytes[2]);

    // Six bytes a face and twelve a point: FaceMax 99 and PointMax 49 give 594 + 588 + 108 = 1290,
    // against 1131 bytes in the arrays themselves.
    const std::uint16_t demand = static_cast<std::uint16_t>(6 * mesh.FaceMax + 12 * mesh.PointMax + 108);
    if (MemoryCheck && std::int32_t{demand} > free0) MemoryShortage(free0, demand);
    if (Verbose) VerboseLine("Before getmem: ", FreeMemory());

    // The pointers are overwritten without a look at their old values, so a mesh that already
    // holds an object must go through FreeObject first.
    mesh.X = TakeArray<std::int16_t>(CoordinateEntries(mesh));
    mesh.Y = TakeArray<std::int16_t>(CoordinateEntries(mesh));
    mesh.Z = TakeArray<std::int16_t>(CoordinateEntries(mesh));
    // The file has no normals; these arrays stay zero until Calcnormals fills them.
    mesh.NX = TakeArray<std::uint8_t>(NormalEntries(mesh));
    mesh.NY = TakeArray<std::uint8_t>(NormalEntries(mesh));
    mesh.NZ = TakeArray<std::uint8_t>(NormalEntries(mesh));
    mesh.A = TakeArray<std::uint16_t>(CornerEntries(mesh));
    mesh.B = TakeArray<std::uint16_t>(CornerEntries(mesh));
    mesh.C = TakeArray<std::uint16_t>(CornerEntries(mesh));

    if (Verbose) {
        const std::int32_t free1 = FreeMemory();
        VerboseLine("After getmem              : ", free1);
        VerboseLine("Memory demanded           : ", demand);
        VerboseLine("Actual memory amount used : ", static_cast<long long>(free0) - free1);
        // This is the demand minus the amount used: 1290 demanded and 1200 used shows 90, and a
        // negative figure means more was taken than demanded.
        VerboseLine("Memory lost in cyberspace : ", static_cast<long long>(free1) + demand - free0);
    }

    // The count needs more than 16 bits, since a PointMax of 65535 stands for 65536 points.
    const std::uint32_t points = std::uint32_t{mesh.PointMax} + 1;
    ReadUnits(file, bytes, 3 * std::size_t{points});
    for (std::uint32_t i = 0; i < points; ++i) {
        // A point takes six bytes, so point 2 has x at byte 12, y at 14 and z at 16. The cast
        // turns units from 32768 up into negative coordinates.
        mesh.X[i] = static_cast<std::int16_t>(Unit(&bytes[6 * i]));
        mesh.Y[i] = static_cast<std::int16_t>(Unit(&bytes[6 * i + 2]));
        mesh.Z[i] = static_cast<std::int16_t>(Unit(&bytes[6 * i + 4]));
    }

    const std::uint32_t faces = std::uint32_t{mesh.FaceMax} + 1;
    ReadUnits(file, bytes, 3 * std::size_t{faces});
    for (std::uint32_t f = 0; f < faces; ++f) {
        mesh.A[f] = Unit(&bytes[6 * f]);
        mesh.B[f] = Unit(&bytes[6 * f + 2]);
        mesh.C[f] = Unit(&bytes[6 * f + 4]);
        for (std::uint16_t corner : {mesh.A[f], mesh.B[f], mesh.C[f]}) {
            // Corners count from 0 and PointMax itself is valid: with PointMax 49, corner 49
            // passes and 50 ends the program.
            if (corner > mesh.PointMax) BadCorner(fileName, f, corner, mesh.PointMax);
        }
    }
    file.CloseOrHalt();
}

void FreeObject(Mesh& mesh)
{
    // GiveArray also clears each pointer, while PointMax and FaceMax keep their values, which the
    // later lines still need for their sizes.
    GiveArray(mesh.X, CoordinateEntries(mesh));
    GiveArray(mesh.Y, CoordinateEntries(mesh));
    GiveArray(mesh.Z, CoordinateEntries(mesh));
    GiveArray(mesh.NX, NormalEntries(mesh));
    GiveArray(mesh.NY, NormalEntries(mesh));
    GiveArray(mesh.NZ, NormalEntries(mesh));
    GiveArray(mesh.A, CornerEntries(mesh));
    GiveArray(mesh.B, CornerEntries(mesh));
    GiveArray(mesh.C, CornerEntries(mesh));
}
