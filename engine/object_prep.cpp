/*
 * Prepares a loaded mesh in place, in 16-bit coordinates that wrap instead of saturating. Normals
 * are built by adding each face's scaled normal to its three corners, then dividing by the number
 * of additions. The sums sit in the scene's point arrays from entry 0, so a scene under
 * construction would lose its points. Swelling leaves the stored normals alone, so Calcnormals has
 * to run after it if they are to match the new shape; centring does not affect them, because only
 * coordinate differences enter.
 */
#include "engine/object_prep.h"

#include <cmath>

#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "gfx/real_math.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/halt.h"

namespace {

// Only the low 16 bits of the sum survive: 32767 + 1 gives -32768.
std::int16_t Add16(std::int16_t a, std::int32_t b)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) + static_cast<std::uint16_t>(b));
}

std::int16_t Sub16(std::int16_t a, std::int16_t b)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) - static_cast<std::uint16_t>(b));
}

// 32-bit two's-complement arithmetic on the cross product's terms.
std::int32_t Wrap32(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Needs a count of at least 1, since c[0] seeds both bounds.
void CentreAxis(std::int16_t* c, std::uint32_t count)
{
    std::int16_t least = c[0];
    std::int16_t greatest = c[0];
    for (std::uint32_t i = 1; i < count; ++i) {
        if (c[i] < least) least = c[i];
        if (c[i] > greatest) greatest = c[i];
    }
    // The bounds are added in 32 bits, so their sum cannot wrap. The division truncates toward
    // zero: bounds 0 and 5 give the offset -2 and become -2 and 3.
    const std::int32_t offset = -(std::int32_t{least} + greatest) / 2;
    for (std::uint32_t i = 0; i < count; ++i) c[i] = Add16(c[i], offset);
}

[[noreturn]] void NormalsFatal(std::string_view first, std::string_view second)
{
    SetTextMode();
    WriteLine(first);
    WriteLine(second);
    Halt(1);
}

[[noreturn]] void TooSmall(std::string_view what, std::string_view currentLabel, std::uint16_t current,
                           std::string_view demandedLabel, std::uint16_t demanded)
{
    SetTextMode();
    WriteLine("Mega fatal error!!!!!");
    WriteLine(what);
    WriteText(currentLabel);
    WriteLine(current);
    WriteText(demandedLabel);
    WriteLine(demanded);
    Halt(1);
}

// FaceMax and PointMax are last indices, so an object has one element more than they say. A limit
// equal to them still passes, because the scene arrays carry spare entries.
void CheckEngineRoom(const Mesh& mesh)
{
    if (!Installed) {
        NormalsFatal("Mega fatal error!!!!!!", "-Engine- was not installed!!! Exiting procedure Calcnormals");
    }
    if (MaxFaces < mesh.FaceMax) {
        TooSmall("Not enough -Engine *FACES*- installed to calculate normals!", "Current engine faces : ", MaxFaces,
                 "Demanded amount      : ", mesh.FaceMax);
    }
    if (MaxPoints < mesh.PointMax) {
        TooSmall("Not enough -Engine *POINTS*- installed to calculate normals!", "Current engine points : ", MaxPoints,
                 "Demanded amount       : ", mesh.PointMax);
    }
}

struct Normal {
    std::int32_t x, y, z;
};

// Round(sqrt(|squared length|)) + 3, never 0. The squares are summed in
// extended precision, so nothing overflows.
std::int64_t PaddedLength(const Normal& n)
{
    const long double x = n.x, y = n.y, z = n.z;
    const std::int64_t len = std::llrint(std::sqrt(std::fabs(x * x + y * y + z * z))) + 3;
    return len == 0 ? 1 : len;
}

// The face normal scaled down, step by step, until its padded length is
// below 128.
Normal FaceNormal(const Mesh& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    // The edges a - b and b - c span the face; swapping two corners reverses the normal, and a
    // repeated corner gives a zero normal.
    const std::int32_t e1x = Sub16(mesh.X[a], mesh.X[b]), e1y = Sub16(mesh.Y[a], mesh.Y[b]),
                       e1z = Sub16(mesh.Z[a], mesh.Z[b]);
    const std::int32_t e2x = Sub16(mesh.X[b], mesh.X[c]), e2y = Sub16(mesh.Y[b], mesh.Y[c]),
                       e2z = Sub16(mesh.Z[b], mesh.Z[c]);
    Normal n{Wrap32(std::int64_t{e1y} * e2z - std::int64_t{e1z} * e2y),
             Wrap32(std::int64_t{e1z} * e2x - std::int64_t{e1x} * e2z),
             Wrap32(std::int64_t{e1x} * e2y - std::int64_t{e1y} * e2x)};
    std::int64_t len = PaddedLength(n);
    // The first pass runs whatever the length. (0, 0, 1000) has the padded length 1003 and becomes
    // 127, whose padded length 130 asks for another pass; that gives 124, padded to 127, and the
    // loop ends. A short normal grows instead: (0, 0, 1) is divided by 4 and becomes 32. The
    // padding also keeps the divisor above 0 for a zero normal.
    do {
        const long double scale = static_cast<long double>(len);
        n = {Round(n.x / scale * 127), Round(n.y / scale * 127), Round(n.z / scale * 127)};
        len = PaddedLength(n);
    } while (len >= 128);
    return n;
}

// Stores the average with a bias of 127, so parts from -124 to 124 become bytes 3 to 251 and 127
// stands for zero.
std::uint8_t NormalByte(std::int16_t sum, std::int16_t count)
{
    return static_cast<std::uint8_t>(sum / count + 127);
}

}  // namespace

void CentreObject(Mesh& mesh)
{
    // Widened before the 1 is added, so that a PointMax of 65535 gives 65536 and not 0.
    const std::uint32_t count = std::uint32_t{mesh.PointMax} + 1;
    CentreAxis(mesh.X, count);
    CentreAxis(mesh.Y, count);
    CentreAxis(mesh.Z, count);
}

void Calcnormals(Mesh& mesh)
{
    CheckEngineRoom(mesh);
    if (Verbose) {
        WriteLine();
        WriteLine("Calculating object normals");
        WriteText("Faces: ");
        WriteText(unsigned{mesh.FaceMax});
        WriteText("     Points: ");
        WriteLine(mesh.PointMax);
        WriteLine();
        WriteText("Calc face norms (0..");
        WriteText(unsigned{mesh.FaceMax});
        WriteLine(")");
    }

    // NX counts the faces at each point (8 bits); the borrowed scene arrays
    // sum their normals (16 bits).
    const std::uint32_t points = std::uint32_t{mesh.PointMax} + 1;
    for (std::uint32_t i = 0; i < points; ++i) {
        mesh.NX[i] = 0;
        ScreenX[i] = ScreenY[i] = PointDepth[i] = 0;
    }

    // The cursor's place is kept so that each face number overwrites the last one.
    const int column = CursorColumn();
    const int row = CursorRow();
    for (std::uint32_t f = 0; f <= mesh.FaceMax; ++f) {
        if (Verbose) {
            SetCursor(column, row);
            WriteText(static_cast<unsigned long>(f));
        }
        const std::uint16_t corners[3] = {mesh.A[f], mesh.B[f], mesh.C[f]};
        const Normal n = FaceNormal(mesh, corners[0], corners[1], corners[2]);
        // Each part is at most 124 in size, so 255 faces at one point sum to at most 31620, inside
        // 16 bits.
        for (std::uint16_t p : corners) {
            ScreenX[p] = Add16(ScreenX[p], n.x);
            ScreenY[p] = Add16(ScreenY[p], n.y);
            PointDepth[p] = Add16(PointDepth[p], n.z);
            ++mesh.NX[p];
        }
    }

    if (Verbose) {
        WriteLine(mesh.FaceMax);
        WriteText("Pnt norms length (0..");
        WriteText(unsigned{mesh.PointMax});
        WriteLine(")");
    }

    for (std::uint32_t i = 0; i < points; ++i) {
        // The count has to be read before the next line replaces it with the normal's byte. A
        // point without faces divides by 1 and gets 127 in all three arrays.
        const std::int16_t count = mesh.NX[i] == 0 ? 1 : mesh.NX[i];
        mesh.NX[i] = NormalByte(ScreenX[i], count);
        mesh.NY[i] = NormalByte(ScreenY[i], count);
        mesh.NZ[i] = NormalByte(PointDepth[i], count);
    }
}

void DeformObject(Mesh& mesh, std::int16_t periodX, std::int16_t periodY, std::int16_t periodZ, std::int16_t phase)
{
    for (std::uint32_t i = 0; i <= mesh.PointMax; ++i) {
        // Taken once, before any axis moves, so that all three swell by the same f. With x = 60, y
        // = z = 0, phase -50 and periodX 20, f is 10, the sine is 1 and x becomes 70.
        const std::int16_t f = Add16(Add16(Add16(mesh.X[i], mesh.Y[i]), mesh.Z[i]), phase);
        const auto swell = [f](std::int16_t c, std::int16_t period) {
            return Add16(c, Round(c * std::sin(Pi * f / period) / 6));
        };
        mesh.X[i] = swell(mesh.X[i], periodX);
        mesh.Y[i] = swell(mesh.Y[i], periodY);
        mesh.Z[i] = swell(mesh.Z[i], periodZ);
    }
}
