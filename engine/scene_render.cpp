#include "engine/scene_render.h"

#include <cstdlib>

#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "engine/scene_objects.h"
#include "engine/triangle_fill.h"

namespace {

constexpr std::int32_t SpriteScale = 10560;
constexpr int SpriteCeiling = 126;

int Sign(std::int32_t v)
{
    return (v > 0) - (v < 0);
}

// The slot of face f: the first whose face end lies beyond it. Only the
// frame's registered slots are searched; nullptr if none holds the face.
const SceneObject* SlotOfFace(std::uint16_t f)
{
    // FaceEnd rises from slot to slot, so the first match is the owner. With face ends 5 and 12,
    // face 4 belongs to slot 1 and face 5 to slot 2.
    const int last = ObjectCount < MaxSceneObjects ? ObjectCount : MaxSceneObjects;
    for (int k = 1; k <= last; ++k) {
        if (ObjectSlot[k].FaceEnd > f) return &ObjectSlot[k];
    }
    return nullptr;
}

// Divides by ShadeDivisor, so callers must rule out 0 first. A depth of -300 with divisor 4 and
// offset 100 gives -75 + 100 = 25.
std::int16_t DepthShade(std::uint16_t point)
{
    return static_cast<std::int16_t>(PointDepth[point] / ShadeDivisor + ShadeOffset);
}

void DrawFace(std::uint16_t f, const SceneObject& slot)
{
    const std::uint16_t a = FaceA[f], b = FaceB[f], c = FaceC[f];
    switch (slot.Type) {
    case 1:
        DrawLine(ScreenX[a], ScreenY[a], ScreenX[b], ScreenY[b], slot.Colour, *slot.Destination);
        DrawLine(ScreenX[c], ScreenY[c], ScreenX[b], ScreenY[b], slot.Colour, *slot.Destination);
        DrawLine(ScreenX[a], ScreenY[a], ScreenX[c], ScreenY[c], slot.Colour, *slot.Destination);
        break;
    case 9: {
        // ADDOBJECT keeps every depth at -3 or below; a depth of 0 can only
        // be left by other users of the arrays and gives no sprite rather
        // than a division by zero.
        const std::int32_t depth = -std::int32_t{PointDepth[a]};
        const auto size = static_cast<std::int16_t>(depth == 0 ? 0 : SpriteScale / depth);
        DrawSprite(ScreenX[a], ScreenY[a], size, *slot.Destination, *slot.Texture);
        break;
    }
    case 3:
    case 4:
        // Through the wrapper: the parameter block holds the triangle as
        // before, and the filler takes it without reading it back.
        DrawTriangleTextured(ScreenX[a], ScreenY[a], ScreenX[b], ScreenY[b], ScreenX[c], ScreenY[c], TexU[a], TexV[a],
                             TexU[b], TexV[b], TexU[c], TexV[c], slot.Texture, slot.Destination);
        break;
    case 17: {
        // Without a divisor there is no shade to compute: such faces are
        // skipped.
        if (ShadeDivisor == 0) break;
        const std::int16_t shadeA = DepthShade(a), shadeB = DepthShade(b), shadeC = DepthShade(c);
        DrawTriangleShaded(ScreenX[a], ScreenY[a], ScreenX[b], ScreenY[b], ScreenX[c], ScreenY[c], shadeA, shadeA,
                           shadeB, shadeB, shadeC, shadeC, slot.Texture, slot.Destination);
        break;
    }
    default:
        break;
    }
}

}  // namespace

void RenderScene()
{
    // Sorting can mix the faces of different objects, so the slot is looked up by face number f,
    // not by position p. Later faces cover or add to earlier ones.
    for (std::uint16_t p = 0; p < FaceTotal; ++p) {
        const std::uint16_t f = FaceOrder[p];
        if (const SceneObject* slot = SlotOfFace(f)) DrawFace(f, *slot);
    }
}

void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour, Page& page)
{
    // Differences in 32 bits: any two 16-bit ends give the true line.
    const std::int32_t dx = x2 - x1, dy = y2 - y1;
    const int diagonalX = Sign(dx), diagonalY = Sign(dy);
    int straightX, straightY;
    std::int32_t longer, shorter;
    if (std::abs(dy) >= std::abs(dx)) {
        straightX = 0;
        straightY = diagonalY;
        longer = std::abs(dy);
        shorter = std::abs(dx);
    } else {
        straightX = diagonalX;
        straightY = 0;
        longer = std::abs(dx);
        shorter = std::abs(dy);
    }
    // Starting at half the longer side spreads the diagonal steps evenly. From (0, 0) to (4, 2), e
    // starts at 2 and the points are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2). Equal ends give one
    // point.
    std::int32_t e = longer / 2;
    std::int32_t x = x1, y = y1;
    for (std::int32_t n = 0; n <= longer; ++n) {
        // Tested per pixel, as a line may leave the picture and return; inside it the index is at
        // most 63999 and fits 16 bits.
        if (x >= 0 && x < 320 && y >= 0 && y < 200) page[static_cast<std::uint16_t>(320 * y + x)] = colour;
        e += shorter;
        if (e < longer) {
            x += straightX;
            y += straightY;
        } else {
            e -= longer;
            x += diagonalX;
            y += diagonalY;
        }
    }
}

void DrawSprite(std::int16_t x, std::int16_t y, std::int16_t size, Page& destination, const Page& texture)
{
    // A negative size would index before RecipTable: no sprite either.
    if (x < size || x > 319 || y > 199 || y < size || size <= 0 || size > 255) return;
    // The step counts sixteenths of a texel per pixel: a step of 40 puts pixel 10 at 400 >> 4 =
    // texel 25.
    const auto step = static_cast<std::uint16_t>(RecipTable[size]);
    for (std::int32_t i = 0; i <= size; ++i) {
        const std::int32_t row = y + i;
        if (row < 0 || row > 199) continue;
        const auto textureRow = static_cast<std::uint8_t>(static_cast<std::uint16_t>(i * step) >> 4);
        for (std::int32_t j = 0; j <= size; ++j) {
            const std::int32_t column = x + j;
            if (column < 0 || column > 319) continue;
            const auto textureColumn = static_cast<std::uint8_t>(static_cast<std::uint16_t>(j * step) >> 4);
            const std::uint8_t t = texture[static_cast<std::uint16_t>(256 * textureRow + textureColumn)];
            std::uint8_t& d = destination[static_cast<std::uint16_t>(320 * row + column)];
            // Summed as int so that it cannot wrap at 256: 100 + 60 is held to 126. A texel of 0
            // leaves pixels up to 126 as they were.
            const int sum = t + d;
            d = static_cast<std::uint8_t>(sum > SpriteCeiling ? SpriteCeiling : sum);
        }
    }
}
