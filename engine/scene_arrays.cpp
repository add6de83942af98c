/*
 * Owns the working arrays that scene building fills and Calcnormals borrows. Installing records
 * the limits and sizes each array from them; uninstalling works the sizes out again from the same
 * limits, so these must not change in between. Installed guards both ways.
 */
#include "engine/scene_arrays.h"

#include <cstddef>

#include "engine/engine_memory.h"
#include "engine/engine_settings.h"
#include "platform/system.h"

std::uint16_t* FaceA;
std::uint16_t* FaceB;
std::uint16_t* FaceC;
std::int16_t* FaceKey;
std::uint16_t* FaceOrder;
std::int16_t* ScreenX;
std::int16_t* ScreenY;
std::int16_t* PointDepth;
std::uint8_t* TexU;
std::uint8_t* TexV;

namespace {

// The room checks let an index equal MaxFaces, which already needs one entry beyond that number.
std::size_t FaceEntries()
{
    return std::size_t{MaxFaces} + 8;
}
std::size_t PointEntries()
{
    return std::size_t{MaxPoints} + 14;
}
std::size_t TextureEntries()
{
    return std::size_t{MaxPoints} + 24;
}

}  // namespace

void InstallEngine(std::uint16_t faces, std::uint16_t points)
{
    // This comes before the installed test, so a repeated call is checked too.
    if (MemoryCheck) {
        const std::uint16_t demand = static_cast<std::uint16_t>(10 * faces + 12 * points + 248);
        const std::int32_t freeMemory = FreeMemory();
        if (std::int32_t{demand} > freeMemory) MemoryShortage(freeMemory, demand);
    }
    if (Installed) return;

    // Both limits must be set before the first array is taken, because the entry counts are
    // computed from them.
    MaxFaces = faces;
    MaxPoints = points;
    FaceOrder = TakeArray<std::uint16_t>(FaceEntries());
    FaceKey = TakeArray<std::int16_t>(FaceEntries());
    FaceA = TakeArray<std::uint16_t>(FaceEntries());
    FaceB = TakeArray<std::uint16_t>(FaceEntries());
    FaceC = TakeArray<std::uint16_t>(FaceEntries());
    TexV = TakeArray<std::uint8_t>(TextureEntries());
    TexU = TakeArray<std::uint8_t>(TextureEntries());
    ScreenX = TakeArray<std::int16_t>(PointEntries());
    ScreenY = TakeArray<std::int16_t>(PointEntries());
    PointDepth = TakeArray<std::int16_t>(PointEntries());
    Installed = true;

    // The 32-bit counter lets the loop end even when faces is 65535.
    for (std::uint32_t i = 0; i <= faces; ++i) {
        FaceOrder[i] = static_cast<std::uint16_t>(i);
        FaceKey[i] = static_cast<std::int16_t>(i);
    }
}

void UninstallEngine()
{
    if (!Installed) return;
    Installed = false;
    GiveArray(FaceOrder, FaceEntries());
    GiveArray(FaceKey, FaceEntries());
    GiveArray(FaceA, FaceEntries());
    GiveArray(FaceB, FaceEntries());
    GiveArray(FaceC, FaceEntries());
    GiveArray(TexV, TextureEntries());
    GiveArray(TexU, TextureEntries());
    GiveArray(ScreenX, PointEntries());
    GiveArray(ScreenY, PointEntries());
    GiveArray(PointDepth, PointEntries());
}
