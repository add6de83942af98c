#include "engine/triangle_fill.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "engine/set_up_divisor.h"
#include "engine/shade_run.h"
#include "engine/texel_run.h"
#include "gfx/cpu_features.h"

TriangleParamBlock TriangleParams;

namespace {

struct Vertex {
    std::int16_t x, y, u, v;
    std::int16_t s;  // the shade, where a triangle is drawn both ways
};

// What a fill draws: shades, texels, or both at once into two pages from
// the one walk of the triangle's edges.
enum class Fill { Shaded, Textured, Both };

// All fixed-point values are kept as unsigned 32-bit numbers, so that they
// wrap as the machine's registers did. Edges are 16.16, spans 8.24.
using Fixed = std::uint32_t;

std::int16_t IntegerPart(Fixed value)
{
    return static_cast<std::int16_t>(value >> 16);
}
Fixed FromInteger(std::int16_t value)
{
    return static_cast<Fixed>(value) << 16;
}

// The 16.16 step per row of a 16-bit difference over the divisor's rows,
// truncated toward zero.
Fixed EdgeSlope(std::int32_t from, std::int32_t to, Divisor rows)
{
    const std::int16_t difference = static_cast<std::int16_t>(to - from);
    const Fixed quotient = rows.Edge(static_cast<std::uint32_t>(std::abs(std::int32_t{difference})));
    return difference < 0 ? 0u - quotient : quotient;
}

// Of a 16-bit difference only the low 8 bits matter, as texture
// coordinates and colours wrap at 256.
Fixed SpanGradient(std::int16_t difference, Divisor width)
{
    const Fixed quotient = width.Span(static_cast<std::uint32_t>(std::abs(std::int32_t{difference}) % 256));
    return difference < 0 ? 0u - quotient : quotient;
}

std::uint16_t RowsOrOne(std::int32_t rows)
{
    return rows == 0 ? 1 : static_cast<std::uint16_t>(rows);
}

// The shade s and its step ds are those of the shaded half of a fill of
// both kinds, stepped only there.
struct Edge {
    Fixed x, u, v, s;
    Fixed dx, du, dv, ds;

    template <Fill Kind>
    void Start(const Vertex& from, const Vertex& to, Divisor rows)
    {
        x = FromInteger(from.x);
        u = FromInteger(from.u);
        v = FromInteger(from.v);
        dx = EdgeSlope(from.x, to.x, rows);
        du = EdgeSlope(from.u, to.u, rows);
        dv = EdgeSlope(from.v, to.v, rows);
        if constexpr (Kind == Fill::Both) {
            s = FromInteger(from.s);
            ds = EdgeSlope(from.s, to.s, rows);
        }
    }
};

struct Filler {
    const Page* texture;
    Page* destination;
    Page* shaded;  // the shades' page of a fill of both kinds
    Fixed du, dv, ds;  // 8.24 per pixel, left to right
    Edge shortEdge, longEdge;
    Fixed rowOffset;
};

// The lanes a fill's runs use: SSE2 (or the plain form where there is
// none), or for the texels AVX-512 where the processor has it.
struct BaseLanes {
    using Texel = TexelSteps;
    using Shade = ShadeSteps;
};
#if defined(TEXEL_RUN_AVX512)
struct Avx512Lanes {
    using Texel = TexelStepsAvx512;
    using Shade = ShadeSteps;
};
#endif

// A span's steps in vector lanes, made once for all the rows: texels,
// shades, or both.
template <Fill Kind, class Lanes>
struct SpanSteps;
template <class Lanes>
struct SpanSteps<Fill::Shaded, Lanes> {
    using Start = TexelStart;
    typename Lanes::Shade shade;
    SpanSteps(Fixed, Fixed dv, Fixed) : shade(dv) {}
};
template <class Lanes>
struct SpanSteps<Fill::Textured, Lanes> {
    using Start = decltype(TexelStartAt(0, 0, std::declval<const typename Lanes::Texel&>()));
    typename Lanes::Texel texel;
    SpanSteps(Fixed du, Fixed dv, Fixed) : texel(du, dv) {}
};
template <class Lanes>
struct SpanSteps<Fill::Both, Lanes> {
    using Start = decltype(TexelStartAt(0, 0, std::declval<const typename Lanes::Texel&>()));
    typename Lanes::Texel texel;
    typename Lanes::Shade shade;
    SpanSteps(Fixed du, Fixed dv, Fixed ds) : texel(du, dv), shade(ds) {}
};

// A row's pages: where the fill draws, and for both kinds where the shades
// go.
struct RowPages {
    std::uint8_t* row;
    std::uint8_t* shadedRow;
};

// One row's run from column left to right, the span starting one column
// left of its left end, u, v and s (8.24) those of the left end. A page
// that is its own texture can read what the run has just written: only the
// pixel-at-a-time rule gives those bytes.
template <Fill Kind, bool OwnTexture, class Steps>
inline void DrawSpan(const RowPages& pages, const std::uint8_t* texels, std::int32_t left, std::int32_t right, Fixed u,
                     Fixed v, Fixed s, typename Steps::Start start, Fixed du, Fixed dv, Fixed ds, const Steps& steps)
{
    if (left < 1) {
        const Fixed skipped = static_cast<Fixed>(-left);
        u += du * skipped;
        v += dv * skipped;
        s += ds * skipped;
        if constexpr (Kind != Fill::Shaded && !OwnTexture) start = Advanced(start, du * skipped, dv * skipped);
        left = 1;
    }
    if (left >= 321) return;
    const std::int32_t count = right >= 321 ? 320 - left : right - left;
    if (count < 1) return;

    const auto column = static_cast<std::uint32_t>(left - 1);
    std::uint8_t* out = pages.row + column;
    if constexpr (Kind == Fill::Shaded) {
        DrawShadeRun(out, v, count, steps.shade);
    } else if constexpr (OwnTexture) {
        DrawTexelRunPlain(out, texels, u, v, du, dv, count);
    } else {
        DrawTexelRun(out, texels, start, count, steps.texel);
    }
    if constexpr (Kind == Fill::Both) DrawShadeRun(pages.shadedRow + column, s, count, steps.shade);
}

// The rows from first to end with the edge expected on the left given: a
// span runs from the left edge's column to the right edge's with the left
// edge's u and v, so only those are stepped row by row, already shifted to
// 8.24 (the shift and the steps commute modulo 2^32); the right edge's are
// reached by one multiply. Where the edges have crossed (a row or two near
// a vertex, where the truncated slopes miss it) the span runs the other
// way, with the other edge's u and v. Rows above the page are stepped over
// at once.
template <Fill Kind, bool OwnTexture, class Steps>
void DrawRowsBetween(Edge& leftEdge, Edge& rightEdge, Fixed& rowOffset, const RowPages& pages,
                     const std::uint8_t* texels, Fixed du, Fixed dv, Fixed ds, const Steps& steps, std::int32_t first,
                     std::int32_t end)
{
    constexpr bool Shades = Kind == Fill::Both;
    const Edge l = leftEdge, r = rightEdge;
    const Fixed rows = static_cast<Fixed>(end - first);
    std::int32_t y = first < 0 ? (end < 0 ? end : 0) : first;
    if (y < end) {
        const Fixed skipped = static_cast<Fixed>(y - first);
        Fixed lx = l.x + l.dx * skipped, rx = r.x + r.dx * skipped;
        Fixed lu = (l.u + l.du * skipped) << 8, lv = (l.v + l.dv * skipped) << 8;
        const Fixed ldu = l.du << 8, ldv = l.dv << 8;
        Fixed ls = 0, lds = 0;
        if constexpr (Shades) {
            ls = (l.s + l.ds * skipped) << 8;
            lds = l.ds << 8;
        }
        const Fixed offset = rowOffset + 320 * skipped;
        RowPages row{pages.row + offset, Shades ? pages.shadedRow + offset : nullptr};
        // The texels' lanes are stepped row by row as they are, not made
        // afresh from u and v on every row.
        constexpr bool Lanes = Kind != Fill::Shaded && !OwnTexture;
        typename Steps::Start start{};
        if constexpr (Lanes) start = TexelStartAt(lu, lv, steps.texel);
        for (; y < end; ++y) {
            const std::int32_t a = IntegerPart(lx), b = IntegerPart(rx);
            if (a <= b) [[likely]] {
                DrawSpan<Kind, OwnTexture>(row, texels, a, b, lu, lv, ls, start, du, dv, ds, steps);
            } else {
                const Fixed stepped = static_cast<Fixed>(y - first);
                const Fixed rs = Shades ? (r.s + r.ds * stepped) << 8 : 0;
                const Fixed ru = (r.u + r.du * stepped) << 8, rv = (r.v + r.dv * stepped) << 8;
                typename Steps::Start rightStart{};
                if constexpr (Lanes) rightStart = TexelStartAt(ru, rv, steps.texel);
                DrawSpan<Kind, OwnTexture>(row, texels, b, a, ru, rv, rs, rightStart, du, dv, ds, steps);
            }
            if constexpr (Lanes) start = Advanced(start, ldu, ldv);
            lx += l.dx;
            rx += r.dx;
            lu += ldu;
            lv += ldv;
            row.row += 320;
            if constexpr (Shades) {
                ls += lds;
                row.shadedRow += 320;
            }
        }
    }
    leftEdge.x = l.x + l.dx * rows;
    leftEdge.u = l.u + l.du * rows;
    leftEdge.v = l.v + l.dv * rows;
    rightEdge.x = r.x + r.dx * rows;
    rightEdge.u = r.u + r.du * rows;
    rightEdge.v = r.v + r.dv * rows;
    if constexpr (Shades) {
        leftEdge.s = l.s + l.ds * rows;
        rightEdge.s = r.s + r.ds * rows;
    }
    rowOffset += 320 * rows;
}

// The edge on the left is the one whose column is less, or, where both
// start at one column, the one that leans further left; the runs' vector
// steps are made once for all the rows.
template <Fill Kind, class Lanes>
inline void DrawRowsWith(Filler& f, std::int32_t first, std::int32_t end)
{
    const RowPages pages{f.destination->data(), Kind == Fill::Both ? f.shaded->data() : nullptr};
    const std::uint8_t* const texels = Kind != Fill::Shaded ? f.texture->data() : nullptr;
    const Fixed du = f.du, dv = f.dv, ds = f.ds;
    const SpanSteps<Kind, Lanes> steps(du, dv, ds);
    const std::int16_t l = IntegerPart(f.longEdge.x), r = IntegerPart(f.shortEdge.x);
    const bool longLeft =
        l < r || (l == r && static_cast<std::int32_t>(f.shortEdge.dx) > static_cast<std::int32_t>(f.longEdge.dx));
    Edge& left = longLeft ? f.longEdge : f.shortEdge;
    Edge& right = longLeft ? f.shortEdge : f.longEdge;
    if constexpr (Kind == Fill::Textured) {
        if (texels == pages.row) {
            DrawRowsBetween<Kind, true>(left, right, f.rowOffset, pages, texels, du, dv, ds, steps, first, end);
            return;
        }
    }
    DrawRowsBetween<Kind, false>(left, right, f.rowOffset, pages, texels, du, dv, ds, steps, first, end);
}

#if defined(TEXEL_RUN_AVX512)
// Every call inlined, so that the runs' AVX-512 forms are compiled into
// the rows' loop.
template <Fill Kind>
TEXEL_RUN_AVX512 __attribute__((flatten)) void DrawRowsAvx512(Filler& f, std::int32_t first, std::int32_t end)
{
    DrawRowsWith<Kind, Avx512Lanes>(f, first, end);
}
#endif

template <Fill Kind>
void DrawRows(Filler& f, std::int32_t first, std::int32_t end)
{
    if (end <= first) return;
#if defined(TEXEL_RUN_AVX512)
    if (CanUseAvx512Vbmi()) {
        DrawRowsAvx512<Kind>(f, first, end);
        return;
    }
#endif
    DrawRowsWith<Kind, BaseLanes>(f, first, end);
}

// From a block in hand: the wrappers pass their arguments straight in,
// not read back from the block they have just stored (a wide load of
// narrow stores, which the processor cannot forward). A fill of both kinds
// takes the shades of the vertices and their page besides.
template <Fill Kind>
inline void FillTriangle(const TriangleParamBlock& p, const std::int16_t* shades = nullptr, Page* shaded = nullptr)
{
    constexpr bool Shades = Kind == Fill::Both;
    const Vertex vertex[3] = {{p.X1, p.Y1, p.U1, p.V1, Shades ? shades[0] : std::int16_t{0}},
                              {p.X2, p.Y2, p.U2, p.V2, Shades ? shades[1] : std::int16_t{0}},
                              {p.X3, p.Y3, p.U3, p.V3, Shades ? shades[2] : std::int16_t{0}}};

    if (TriangleOffPage(p.X1, p.Y1, p.X2, p.Y2, p.X3, p.Y3)) return;

    // Of equal rows the top is the lowest-numbered vertex and the bottom
    // the highest-numbered.
    int top = 0;
    if (vertex[1].y < vertex[top].y) top = 1;
    if (vertex[2].y < vertex[top].y) top = 2;
    int bottom = 0;
    if (vertex[1].y >= vertex[bottom].y) bottom = 1;
    if (vertex[2].y >= vertex[bottom].y) bottom = 2;
    int middle = 0;
    if (top != 1 && bottom != 1) middle = 1;
    if (top != 2 && bottom != 2) middle = 2;
    const Vertex& t = vertex[top];
    const Vertex& m = vertex[middle];
    const Vertex& b = vertex[bottom];

    Filler f{p.Texture, p.Destination, shaded, 0, 0, 0, {}, {}, 0};
    const std::uint16_t upperRows = static_cast<std::uint16_t>(m.y - t.y);
    f.shortEdge.Start<Kind>(t, m, Divisor(RowsOrOne(upperRows)));
    f.longEdge.Start<Kind>(t, b, Divisor(RowsOrOne(b.y - t.y)));

    // The gradients across the rows, measured once where the long edge
    // passes the middle vertex's row.
    const auto atMiddle = [upperRows](std::int16_t start, Fixed slope) {
        const Fixed travelled = slope * upperRows;
        return static_cast<std::int16_t>(start + static_cast<std::int16_t>(travelled >> 16));
    };
    const std::int16_t xS = atMiddle(t.x, f.longEdge.dx);
    const std::int16_t uS = atMiddle(t.u, f.longEdge.du);
    const std::int16_t vS = atMiddle(t.v, f.longEdge.dv);
    const std::int16_t spanWidth = static_cast<std::int16_t>(m.x - xS);
    const Divisor width(RowsOrOne(std::abs(std::int32_t{spanWidth})));
    const bool middleRight = m.x >= xS;
    f.du = SpanGradient(static_cast<std::int16_t>(middleRight ? m.u - uS : uS - m.u), width);
    f.dv = SpanGradient(static_cast<std::int16_t>(middleRight ? m.v - vS : vS - m.v), width);
    if constexpr (Shades) {
        const std::int16_t sS = atMiddle(t.s, f.longEdge.ds);
        f.ds = SpanGradient(static_cast<std::int16_t>(middleRight ? m.s - sS : sS - m.s), width);
    }

    const std::int32_t middleRow = m.y < 200 ? m.y : 200;
    f.rowOffset = static_cast<Fixed>(std::int32_t{t.y} * 320);

    DrawRows<Kind>(f, t.y, middleRow);
    if (t.y == m.y) {
        f.shortEdge.u += f.shortEdge.du;
        f.shortEdge.v += f.shortEdge.dv;
        if constexpr (Shades) f.shortEdge.s += f.shortEdge.ds;
    }
    if (middleRow == 200) return;

    // The short edge turns at the middle vertex: x starts afresh, u and v
    // go on from where they got to.
    const Divisor lowerRows(RowsOrOne(b.y - m.y));
    f.shortEdge.x = FromInteger(m.x);
    f.shortEdge.dx = EdgeSlope(m.x, b.x, lowerRows);
    f.shortEdge.du = EdgeSlope(IntegerPart(f.shortEdge.u), b.u, lowerRows);
    f.shortEdge.dv = EdgeSlope(IntegerPart(f.shortEdge.v), b.v, lowerRows);
    if constexpr (Shades) f.shortEdge.ds = EdgeSlope(IntegerPart(f.shortEdge.s), b.s, lowerRows);
    const std::int32_t bottomRow = b.y < 199 ? b.y : 199;
    DrawRows<Kind>(f, m.y, bottomRow + 1);
}

}  // namespace

void FillShadedTriangle()
{
    FillTriangle<Fill::Shaded>(TriangleParams);
}
void FillTexturedTriangle()
{
    FillTriangle<Fill::Textured>(TriangleParams);
}

void DrawTriangleShaded(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2, std::int16_t X3,
                        std::int16_t Y3, std::int16_t U1, std::int16_t V1, std::int16_t U2, std::int16_t V2,
                        std::int16_t U3, std::int16_t V3, Page* texture, Page* destination)
{
    const TriangleParamBlock p{X1, Y1, U1, V1, X2, Y2, U2, V2, X3, Y3, U3, V3, texture, destination};
    TriangleParams = p;
    FillTriangle<Fill::Shaded>(p);
}

void DrawTriangleTextured(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2, std::int16_t X3,
                          std::int16_t Y3, std::int16_t U1, std::int16_t V1, std::int16_t U2, std::int16_t V2,
                          std::int16_t U3, std::int16_t V3, Page* texture, Page* destination)
{
    const TriangleParamBlock p{X1, Y1, U1, V1, X2, Y2, U2, V2, X3, Y3, U3, V3, texture, destination};
    TriangleParams = p;
    FillTriangle<Fill::Textured>(p);
}

void DrawTriangleTexturedAndShaded(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2, std::int16_t X3,
                                   std::int16_t Y3, std::int16_t U1, std::int16_t V1, std::int16_t U2, std::int16_t V2,
                                   std::int16_t U3, std::int16_t V3, std::int16_t C1, std::int16_t C2, std::int16_t C3,
                                   Page* texture, Page* destination, Page* shaded)
{
    // Where a page is another's texture or both are one, the second fill
    // must see all of the first.
    if (texture == destination || texture == shaded || destination == shaded) {
        DrawTriangleTextured(X1, Y1, X2, Y2, X3, Y3, U1, V1, U2, V2, U3, V3, texture, destination);
        DrawTriangleShaded(X1, Y1, X2, Y2, X3, Y3, 0, C1, 0, C2, 0, C3, texture, shaded);
        return;
    }
    TriangleParams = {X1, Y1, 0, C1, X2, Y2, 0, C2, X3, Y3, 0, C3, texture, shaded};
    const TriangleParamBlock p{X1, Y1, U1, V1, X2, Y2, U2, V2, X3, Y3, U3, V3, texture, destination};
    const std::int16_t shades[3] = {C1, C2, C3};
    FillTriangle<Fill::Both>(p, shades, shaded);
}
