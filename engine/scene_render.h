// Drawing the frame's scene: the visible faces in the order that SortFaces
// left, each by the render type of the object it belongs to.
//   1      three lines in the object's colour
//   9      one additive sprite at corner a, sized by its depth
//   3, 4   a textured triangle (the two differ only in how ADDOBJECT made
//          the texture coordinates)
//   17     a shaded triangle, the colour from the corners' depths through
//          ShadeDivisor and ShadeOffset; nothing while ShadeDivisor is 0
//   other  nothing
#pragma once

#include <cstdint>

#include "gfx/page.h"

// Called once a frame after SortFaces; an empty scene draws nothing.
void RenderScene();

// A Bresenham line from (x1, y1) to (x2, y2), both ends drawn; points off
// the 320 x 200 picture are skipped.
void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t colour, Page& page);

// The whole 256 x 256 texture scaled to the (size + 1)-pixel square whose
// top left corner is (x, y), added to the page and held to 126; parts off
// the picture's right and bottom are skipped. Nothing is drawn when x or y
// is below size, x > 319, y > 199, or size is not 1 .. 255.
void DrawSprite(std::int16_t x, std::int16_t y, std::int16_t size, Page& destination, const Page& texture);
