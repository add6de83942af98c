// Scan-line triangle fillers into a 320 x 200 page: affine, one constant
// gradient per triangle across the rows, clipped to the page. The shaded
// filler writes an interpolated colour, the textured filler copies texels
// from a 256 x 256 texture page. Columns 0 .. 318 of rows 0 .. 199 can be
// drawn, column 319 never; nothing is written outside them, whatever the
// coordinates.
#pragma once

#include <cstdint>

#include "gfx/page.h"

// The fillers' one parameter block; it stays set after a call.
struct TriangleParamBlock {
    // Page column and row, texture column and row of each vertex; for the
    // shaded filler V is the colour.
    std::int16_t X1, Y1, U1, V1;
    std::int16_t X2, Y2, U2, V2;
    std::int16_t X3, Y3, U3, V3;
    Page* Texture;  // read by the textured filler only
    Page* Destination;  // the page drawn into
};
extern TriangleParamBlock TriangleParams;

// True where the fillers draw nothing of a triangle with these corners,
// whatever its other values: every corner left of column 0, or every one
// at column 319 or beyond, or its top at row 199 or below, or its bottom
// above row 0.
inline bool TriangleOffPage(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t x3,
                            std::int16_t y3)
{
    const bool left = x1 < 0 && x2 < 0 && x3 < 0, right = x1 >= 319 && x2 >= 319 && x3 >= 319;
    const bool below = y1 >= 199 && y2 >= 199 && y3 >= 199, above = y1 < 0 && y2 < 0 && y3 < 0;
    return left || right || below || above;
}

// The fillers themselves, for callers that fill TriangleParams.
void FillShadedTriangle();
void FillTexturedTriangle();

// Store the arguments in TriangleParams and run the shaded or the textured
// filler.
void DrawTriangleShaded(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2, std::int16_t X3,
                        std::int16_t Y3, std::int16_t U1, std::int16_t V1, std::int16_t U2, std::int16_t V2,
                        std::int16_t U3, std::int16_t V3, Page* texture, Page* destination);
void DrawTriangleTextured(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2, std::int16_t X3,
                          std::int16_t Y3, std::int16_t U1, std::int16_t V1, std::int16_t U2, std::int16_t V2,
                          std::int16_t U3, std::int16_t V3, Page* texture, Page* destination);

// DrawTriangleTextured into destination, then DrawTriangleShaded of the
// same corners with colours C1 .. C3 (and texture columns 0) into shaded,
// from one walk of the edges: the same bytes in both pages and the same
// TriangleParams after.
void DrawTriangleTexturedAndShaded(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2, std::int16_t X3,
                                   std::int16_t Y3, std::int16_t U1, std::int16_t V1, std::int16_t U2, std::int16_t V2,
                                   std::int16_t U3, std::int16_t V3, std::int16_t C1, std::int16_t C2, std::int16_t C3,
                                   Page* texture, Page* destination, Page* shaded);
