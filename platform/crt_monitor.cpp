#include "platform/crt_monitor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/crt_glow.h"
#include "platform/crt_passes.h"
#include "platform/picture_shape.h"

namespace {

constexpr int SourceWidth = 320, SourceHeight = 200, Scanlines = 400;
// Light in linear components, 1.0 being One; the monitor's gamma.
constexpr std::uint32_t One = 1u << 20;
constexpr double Gamma = 2.2;

// The beam: a Gaussian across the line of this width in line pitches (for
// dark light; for the brightest as wide as BrightSigma, which fills the
// gaps more), its centre a quarter pitch into the line, so that where two
// output rows make one scanline the first is the line and the second the
// gap.
constexpr double BeamSigma = 0.18, BrightSigma = 0.28;
constexpr double BeamCentre = 0.25;
// Along the line the beam blends neighbouring pixels over a part of the
// pixel only: 1 would be a linear ramp, more is crisper.
constexpr double BeamSharpness = 2.0;
// The aperture grille: RGB stripes, one triad per 480th of the picture's
// width but at least three output pixels; between its own stripes a colour
// keeps this much of its light. On narrow pictures, where the stripes would
// be as wide as the frame's pixels, the mask fades out.
constexpr double MaskDark = 0.7;
constexpr int TriadsAcross = 480;
constexpr int MaskFullWidth = 1280, MaskNoneWidth = 640;
// Of the light that the gaps and the mask take this power of the loss is
// given back: all of it would leave no room above a mid grey, and white
// would flatten into the shades below it. Above the knee the light is
// bent over to fit.
constexpr double GiveBack = 0.7;
constexpr double Knee = 0.55;
// The glass: how far the picture bends in at its corners (a fraction of its
// half-width and half-height) and the radius of its corners (of its height).
constexpr double BendX = 0.035, BendY = 0.045;
constexpr double CornerRadius = 0.035;

// Linear light as an index into the encoding table, like a small float: up
// to 511 exactly, above that nine bits and a shift, to 4.0.
constexpr std::uint32_t MaxLight = 4 * One - 1;
constexpr int EncodeEntries = 13 * 256 + 512;

inline std::uint32_t EncodeIndex(std::uint32_t light)
{
    if (light < 512) return light;
    const int shift = static_cast<int>(std::bit_width(light)) - 9;
    return (static_cast<std::uint32_t>(shift) << 8) + (light >> shift);
}

double IndexLight(int index)
{
    if (index < 512) return index;
    const int shift = (index >> 8) - 1;
    return (index - (shift << 8) + 0.5) * std::ldexp(1.0, shift);
}

std::uint8_t ExpandComponent(std::uint8_t component)
{
    const std::uint8_t c = component & 63;
    return static_cast<std::uint8_t>((c << 2) | (c >> 4));
}

// Each 8-bit component in linear light.
const std::uint32_t* DecodedComponents()
{
    static const auto table = [] {
        std::vector<std::uint32_t> t(256);
        for (int c = 0; c < 256; ++c) {
            t[c] = static_cast<std::uint32_t>(std::lround(std::pow(c / 255.0, Gamma) * One));
        }
        return t;
    }();
    return table.data();
}

double Beam(double distance, double sigma)
{
    return std::exp(-distance * distance / (2 * sigma * sigma));
}

// Light above the knee bends over to reach full brightness where white
// does (at white, which is gain times 1), still rising there so that the
// shades next to white stay apart; the glow above white is cut.
double RollOff(double light, double white)
{
    if (light <= Knee || white <= 1) return std::min(light, 1.0);
    const double above = light - Knee, span = white - Knee;
    const double bend = (span / (1 - Knee) - 1) / span;
    return std::min(Knee + above / (1 + above * bend), 1.0);
}

std::uint16_t Fraction16(double f)
{
    return static_cast<std::uint16_t>(std::clamp(std::lround(f * 65536), 0L, 65535L));
}

}  // namespace

std::optional<Look> ParseLook(std::string_view text)
{
    if (text == "sharp") return Look::Sharp;
    if (text == "crt") return Look::Crt;
    if (text == "crt:flat") return Look::CrtFlat;
    return std::nullopt;
}

CrtSize CrtDrawSize(int width, int height)
{
    const long long pixels = static_cast<long long>(width) * height;
    if (pixels <= CrtMaxPixels) return {width, height};
    const double scale = std::sqrt(static_cast<double>(CrtMaxPixels) / static_cast<double>(pixels));
    return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

struct CrtTables {
    int width = 0, height = 0;
    PictureBox box{};
    // Along a line, for each column of the picture: the two frame pixels it
    // shows and the right one's weight out of 256. Columns come in spans
    // that show one frame pixel whole, or blend the same two.
    std::vector<std::uint16_t> left, right, rightWeight;
    struct Span {
        int end, left, right;
        bool blends;
    };
    std::vector<Span> spans;
    // For each row of the picture: the frame rows of the two nearest
    // scanlines (-1 where there is none) and their weights for encoded light.
    struct Row {
        int upper, lower;
        CrtBeam beam;
    };
    std::vector<Row> rows;
    // Four factors out of 256 for each column of the picture (blue, green,
    // red, zero).
    std::vector<std::uint16_t> mask;
    // Linear light, brightened for what the gaps and mask take, to the
    // encoded component.
    std::vector<std::uint8_t> encode;
    // With the curved glass the scanlines bend with it. Each row of the
    // picture shows the flat picture whole from inside to insideEnd, in
    // pieces that each take one fine row (half a row of the flat
    // picture) and one shift from the column to the flat picture's; the
    // beam's weights for each fine row. The other pixels on the glass, which
    // show it in part, are kept apart with their flat column, fine row and
    // coverage out of 256. Also the last frame row that a row shows.
    struct Piece {
        int end, shift, fine;
    };
    struct Bent {
        int inside, insideEnd, lastLine;
        std::size_t firstPiece, endPiece;
    };
    std::vector<Row> fineRows;
    std::vector<Bent> bent;
    std::vector<Piece> pieces;
    struct EdgePixel {
        std::uint32_t at, column, fine, coverage;
    };
    std::vector<EdgePixel> edge;
    // The frame's light and its encoded lines (with room for an overrun).
    std::vector<std::uint32_t> light, lines;
    CrtGlow glow;
};

namespace {

void MakeColumns(CrtTables& t)
{
    const int width = t.box.width;
    t.left.resize(width);
    t.right.resize(width);
    t.rightWeight.resize(width);
    for (int x = 0; x < width; ++x) {
        const double at = (x + 0.5) * SourceWidth / width - 0.5;
        const double first = std::floor(at);
        const double f = std::clamp((at - first - 0.5) * BeamSharpness + 0.5, 0.0, 1.0);
        const int column = static_cast<int>(first);
        t.left[x] = static_cast<std::uint16_t>(std::clamp(column, 0, SourceWidth - 1));
        t.right[x] = static_cast<std::uint16_t>(std::clamp(column + 1, 0, SourceWidth - 1));
        t.rightWeight[x] = static_cast<std::uint16_t>(std::lround(f * 256));
    }
    t.spans.clear();
    for (int x = 0; x < width; ++x) {
        const bool blends = t.rightWeight[x] != 0 && t.rightWeight[x] != 256 && t.left[x] != t.right[x];
        const int left = blends || t.rightWeight[x] == 0 ? t.left[x] : t.right[x];
        const int right = blends ? t.right[x] : left;
        if (t.spans.empty() || t.spans.back().blends != blends || t.spans.back().left != left ||
            t.spans.back().right != right) {
            t.spans.push_back({x, left, right, blends});
        }
        t.spans.back().end = x + 1;
    }
}

// The light that an output row whose top lies at top (in output rows) takes
// from the two scanlines whose centres are nearest, for a beam of width
// sigma: the beam's mean over the row's height.
void RowLight(double top, int height, double sigma, int line[2], double weight[2])
{
    constexpr int Steps = 16;
    const double pitch = static_cast<double>(Scanlines) / height;  // lines per output row
    const double mean = sigma * std::sqrt(2 * std::numbers::pi);
    weight[0] = weight[1] = 0;
    if (pitch >= 1) {
        // A row a line or more high: the two nearest frame rows, between them.
        const double at = (top + 0.5) * SourceHeight / height - 0.5;
        const int upper = static_cast<int>(std::floor(at));
        for (int i = 0; i < 2; ++i) {
            line[i] = upper + i >= 0 && upper + i < SourceHeight ? upper + i : -1;
            weight[i] = line[i] < 0 ? 0 : (i == 0 ? upper + 1 - at : at - upper) * mean;
        }
        return;
    }
    // Below two output rows a line the rows cannot show the gaps, only beat
    // with them: there the beam's profile gives way to an even one of the
    // same mean, wholly at one row a line.
    const double even = std::clamp(2 - 1 / pitch, 0.0, 1.0);
    const int upperLine = static_cast<int>(std::floor((top + 0.5) * pitch - BeamCentre));
    for (int k = 0; k < Steps; ++k) {
        const double at = (top + (k + 0.5) / Steps) * pitch;
        for (int i = 0; i < 2; ++i) {
            const double distance = at - (upperLine + i + BeamCentre);
            const double flat = distance >= -0.5 && distance < 0.5 ? mean : 0;
            weight[i] += ((1 - even) * Beam(distance, sigma) + even * flat) / Steps;
        }
    }
    for (int i = 0; i < 2; ++i) {
        const int l = upperLine + i;
        line[i] = l >= 0 && l < Scanlines ? l / 2 : -1;
        if (line[i] < 0) weight[i] = 0;
    }
}

// Encoded weights that give the exact light where the two lines agree,
// shared in the lines' linear proportion where they do not.
void EncodedWeights(const double weight[2], double encoded[2])
{
    const double sum = weight[0] + weight[1];
    const double scale = sum > 0 ? std::pow(std::min(sum, 1.0), 1 / Gamma) / sum : 0;
    for (int i = 0; i < 2; ++i) encoded[i] = weight[i] * scale;
}

// The output row's scanlines and weights; also its linear weight, halfway
// between dark and bright light.
CrtTables::Row MakeRow(double top, int height, double& linear)
{
    int line[2];
    double dark[2], bright[2], darkEncoded[2], brightEncoded[2];
    RowLight(top, height, BeamSigma, line, dark);
    RowLight(top, height, BrightSigma, line, bright);
    EncodedWeights(dark, darkEncoded);
    EncodedWeights(bright, brightEncoded);
    CrtTables::Row row{line[0], line[1], {}};
    std::uint16_t* weights[2] = {&row.beam.upper, &row.beam.lower};
    std::uint16_t* extra[2] = {&row.beam.upperBright, &row.beam.lowerBright};
    int total = 0;
    for (int i = 0; i < 2; ++i) {
        *weights[i] = Fraction16(darkEncoded[i]);
        *extra[i] = Fraction16(std::max(brightEncoded[i] - darkEncoded[i], 0.0));
        total += *weights[i] + *extra[i];
    }
    for (int i = 0; total > 65535; i = 1 - i) {
        std::uint16_t* less = *extra[i] > 0 ? extra[i] : weights[i];
        if (*less > 0) --*less, --total;
    }
    linear = std::min((dark[0] + dark[1] + bright[0] + bright[1]) / 2, 1.0);
    return row;
}

// Returns the mean linear weight over the picture.
double MakeRows(CrtTables& t)
{
    const int height = t.box.height;
    t.rows.resize(height);
    double total = 0;
    for (int y = 0; y < height; ++y) {
        double linear;
        t.rows[y] = MakeRow(y, height, linear);
        total += linear;
    }
    return total / height;
}

// The share of column x's width that the stripe of component c covers, for
// stripes of period pixels a triad.
double StripeCover(int x, int c, int period)
{
    constexpr int Steps = 12;
    int inside = 0;
    for (int k = 0; k < Steps; ++k) {
        const double phase = std::fmod((x + (k + 0.5) / Steps) / period, 1.0);
        if (static_cast<int>(phase * 3) == c) ++inside;
    }
    return static_cast<double>(inside) / Steps;
}

// Returns the mask's mean linear transmission.
double MakeMask(CrtTables& t)
{
    const int width = t.box.width;
    const int period = std::max(3, static_cast<int>(std::lround(static_cast<double>(width) / TriadsAcross)));
    const double strength =
        std::clamp(static_cast<double>(width - MaskNoneWidth) / (MaskFullWidth - MaskNoneWidth), 0.0, 1.0);
    const double dark = 1 - (1 - MaskDark) * strength;
    t.mask.assign((static_cast<std::size_t>(width) + CrtOverrun) * 4, 0);
    double total = 0;
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
            const double linear = dark + (1 - dark) * StripeCover(x, c, period);
            total += linear;
            // The pixel's bytes run blue, green, red: the red stripe comes first.
            t.mask[x * 4 + 2 - c] = static_cast<std::uint16_t>(std::lround(std::pow(linear, 1 / Gamma) * 256));
        }
    }
    return total / (3.0 * width);
}

void MakeEncoding(CrtTables& t, double gain)
{
    t.encode.resize(EncodeEntries);
    for (int i = 0; i < EncodeEntries; ++i) {
        const double light = RollOff(gain * IndexLight(i) / One, gain);
        t.encode[i] = static_cast<std::uint8_t>(std::lround(std::pow(light, 1 / Gamma) * 255));
    }
}

constexpr int FineRows = 2;

// The glass as a barrel: seen from the front, the picture's edges bow out
// towards their middles, and its corners are rounded. Flat column and row
// of the picture's pixel x, y: at row v (-1 to 1) the columns are spread by
// 1 + BendX v^2, at column u the rows by 1 + BendY u^2.
void MakeRemap(CrtTables& t)
{
    const int width = t.box.width, height = t.box.height;
    const double halfWidth = width / 2.0, halfHeight = height / 2.0;
    const double radius = CornerRadius * height;
    t.fineRows.resize(static_cast<std::size_t>(height) * FineRows);
    for (int k = 0; k < height * FineRows; ++k) {
        double linear;
        t.fineRows[k] = MakeRow((k + 0.5) / FineRows - 0.5, height, linear);
    }
    // The fine row: the middle plus the row's offset from it (1/256 rows)
    // times the column's stretch (1/65536).
    std::vector<std::int32_t> stretch(width);
    for (int x = 0; x < width; ++x) {
        const double u = (x + 0.5 - halfWidth) / halfWidth;
        stretch[x] = static_cast<std::int32_t>(std::lround((1 + BendY * u * u) * 65536));
    }
    const std::int64_t middle = std::llround(halfHeight * (1LL << 24));
    t.bent.resize(height);
    t.edge.clear();
    t.pieces.clear();
    std::vector<double> coverage(width);
    std::vector<bool> whole(width);
    for (int y = 0; y < height; ++y) {
        const double v = (y + 0.5 - halfHeight) / halfHeight;
        const double spread = 1 + BendX * v * v;
        const auto xStep = static_cast<std::int32_t>(std::lround(spread * 65536));
        const auto xStart = static_cast<std::int32_t>(std::lround(((0.5 - halfWidth) * spread + halfWidth) * 65536));
        const auto offset = static_cast<std::int32_t>(std::lround((y + 0.5 - halfHeight) * 256));
        auto flatX = [&](int x) { return (xStart + x * xStep) >> 16; };
        auto fineY = [&](int x) {
            return static_cast<int>((middle + static_cast<std::int64_t>(offset) * stretch[x]) >> (24 - 1));
        };
        static_assert(FineRows == 1 << 1);
        for (int x = 0; x < width; ++x) {
            // Distance outside the rounded rectangle, in pixels of the flat picture.
            const double u = (x + 0.5 - halfWidth) / halfWidth;
            const double fx = u * spread * halfWidth, fy = v * (1 + BendY * u * u) * halfHeight;
            const double qx = std::abs(fx) - (halfWidth - radius), qy = std::abs(fy) - (halfHeight - radius);
            const double outside =
                std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
            coverage[x] = std::clamp(0.5 - outside, 0.0, 1.0);
            const int sx = flatX(x), fine = fineY(x);
            whole[x] = coverage[x] >= 1 && sx >= 0 && sx < width && fine >= 0 && fine < height * FineRows;
        }
        CrtTables::Bent& row = t.bent[y];
        const auto first = std::find(whole.begin(), whole.end(), true);
        row.inside = static_cast<int>(first - whole.begin());
        row.insideEnd = static_cast<int>(std::find(first, whole.end(), false) - whole.begin());
        row.firstPiece = t.pieces.size();
        row.lastLine = 0;
        for (int x = row.inside; x < row.insideEnd; ++x) {
            const int shift = flatX(x) - x, fine = fineY(x);
            row.lastLine = std::max({row.lastLine, t.fineRows[fine].upper, t.fineRows[fine].lower});
            if (x == row.inside || t.pieces.back().shift != shift || t.pieces.back().fine != fine) {
                t.pieces.push_back({x, shift, fine});
            }
            t.pieces.back().end = x + 1;
        }
        row.endPiece = t.pieces.size();
        for (int x = 0; x < width; ++x) {
            if ((x >= row.inside && x < row.insideEnd) || coverage[x] <= 0) continue;
            const int sx = std::clamp(flatX(x), 0, width - 1), fine = std::clamp(fineY(x), 0, height * FineRows - 1);
            t.edge.push_back({static_cast<std::uint32_t>(y * width + x), static_cast<std::uint32_t>(sx),
                              static_cast<std::uint32_t>(fine),
                              static_cast<std::uint32_t>(std::lround(coverage[x] * 256))});
        }
    }
}

std::unique_ptr<CrtTables> MakeTables(int width, int height, bool curved)
{
    auto t = std::make_unique<CrtTables>();
    t->width = width;
    t->height = height;
    t->box = LargestFourThreeBox(width, height);
    MakeColumns(*t);
    const double beam = MakeRows(*t);
    const double mask = MakeMask(*t);
    MakeEncoding(*t, std::pow(1 / (beam * mask), GiveBack));
    if (curved) MakeRemap(*t);
    t->light.resize(SourceWidth * SourceHeight * 3);
    t->lines.resize(static_cast<std::size_t>(SourceHeight) * t->box.width + CrtOverrun);
    return t;
}

void MakeLight(CrtTables& t, const std::uint8_t* screen, const std::uint32_t* shown)
{
    const std::uint32_t* decoded = DecodedComponents();
    std::uint32_t colours[256 * 3];
    for (int i = 0; i < 256; ++i) {
        colours[i * 3] = decoded[(shown[i] >> 16) & 0xFF];
        colours[i * 3 + 1] = decoded[(shown[i] >> 8) & 0xFF];
        colours[i * 3 + 2] = decoded[shown[i] & 0xFF];
    }
    std::uint32_t* light = t.light.data();
    for (int i = 0; i < SourceWidth * SourceHeight; ++i) {
        const std::uint32_t* colour = &colours[screen[i] * 3];
        light[i * 3] = colour[0];
        light[i * 3 + 1] = colour[1];
        light[i * 3 + 2] = colour[2];
    }
    t.glow.AddTo(light);
}

inline std::uint32_t EncodedPixel(const std::uint8_t* encode, const std::uint32_t* light)
{
    std::uint32_t pixel = 0;
    for (int c = 0; c < 3; ++c)
        pixel |= static_cast<std::uint32_t>(encode[EncodeIndex(std::min(light[c], MaxLight))]) << (16 - 8 * c);
    return pixel;
}

// Frame rows from to end across the picture's width, in linear light,
// encoded. Where a column shows one frame pixel, or two alike, it is that
// pixel's encoding, made once a row.
void MakeLines(CrtTables& t, int from, int end)
{
    const int width = t.box.width;
    const std::uint8_t* encode = t.encode.data();
    std::uint32_t encoded[SourceWidth];
    for (int y = from; y < end; ++y) {
        const std::uint32_t* row = &t.light[y * SourceWidth * 3];
        for (int x = 0; x < SourceWidth; ++x) encoded[x] = EncodedPixel(encode, row + x * 3);
        std::uint32_t* line = &t.lines[static_cast<std::size_t>(y) * width];
        int x = 0;
        for (const CrtTables::Span& span : t.spans) {
            const std::uint32_t* a = row + span.left * 3;
            const std::uint32_t* b = row + span.right * 3;
            if (!span.blends || (a[0] == b[0] && a[1] == b[1] && a[2] == b[2])) {
                std::fill(line + x, line + span.end, encoded[span.left]);
                x = span.end;
                continue;
            }
            for (; x < span.end; ++x) {
                const std::int32_t w = t.rightWeight[x];
                std::uint32_t light[3];
                for (int c = 0; c < 3; ++c) {
                    const std::int32_t from = static_cast<std::int32_t>(a[c]);
                    light[c] = static_cast<std::uint32_t>(from + ((static_cast<std::int32_t>(b[c]) - from) * w >> 8));
                }
                line[x] = EncodedPixel(encode, light);
            }
        }
    }
}

// A frame row's encoded line; any for no row, whose weight is zero.
const std::uint32_t* LineOf(const CrtTables& t, int row)
{
    return &t.lines[static_cast<std::size_t>(std::max(row, 0)) * t.box.width];
}

}  // namespace

CrtMonitor::CrtMonitor(Look look, CrtKernel kernel)
    : curved_(look == Look::Crt), kernel_(CrtKernelAvailable(kernel) ? kernel : CrtKernel::Plain)
{}

CrtMonitor::~CrtMonitor() = default;

void CrtMonitor::Draw(const std::uint8_t* screen, const std::uint8_t* palette6, std::uint32_t* out, int width,
                      int height)
{
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = static_cast<std::uint32_t>(ExpandComponent(palette6[i * 3])) << 16 |
            static_cast<std::uint32_t>(ExpandComponent(palette6[i * 3 + 1])) << 8 |
            ExpandComponent(palette6[i * 3 + 2]);
    }
    DrawColours(screen, colours, out, width, height);
}

void CrtMonitor::DrawColours(const std::uint8_t* screen, const std::uint32_t* colours, std::uint32_t* out, int width,
                             int height)
{
    if (width <= 0 || height <= 0) return;
    if (!tables_ || tables_->width != width || tables_->height != height) {
        tables_ = MakeTables(width, height, curved_);
    }
    CrtTables& t = *tables_;
    const PictureBox& box = t.box;
    MakeLight(t, screen, colours);
    // Each line is made just before the first output row that needs it,
    // so that the rows find it in the cache.
    int made = 0;
    auto linesUpTo = [&](int row) {
        if (row < made) return;
        MakeLines(t, made, row + 1);
        made = row + 1;
    };

    const std::uint16_t* mask = t.mask.data();
    if (!curved_) {
        for (int y = 0; y < box.height; ++y) {
            const CrtTables::Row& row = t.rows[y];
            linesUpTo(std::max(row.upper, row.lower));
            BlendScanlines(kernel_, LineOf(t, row.upper), LineOf(t, row.lower), row.beam, mask,
                           out + static_cast<std::size_t>(box.y + y) * width + box.x, box.width, false);
        }
    } else {
        // The mask lies on the glass: it stays straight and even, where the
        // scanlines bend.
        for (int y = 0; y < box.height; ++y) {
            const CrtTables::Bent& row = t.bent[y];
            linesUpTo(row.lastLine);
            std::uint32_t* dst = out + static_cast<std::size_t>(box.y + y) * width + box.x;
            int x = row.inside;
            for (std::size_t p = row.firstPiece; p < row.endPiece; ++p) {
                const CrtTables::Piece piece = t.pieces[p];
                const CrtTables::Row& beam = t.fineRows[piece.fine];
                BlendScanlines(kernel_, LineOf(t, beam.upper) + x + piece.shift,
                               LineOf(t, beam.lower) + x + piece.shift, beam.beam, mask + 4 * x, dst + x, piece.end - x,
                               piece.end + CrtOverrun <= row.insideEnd);
                x = piece.end;
            }
            std::fill(dst, dst + row.inside, 0u);
            std::fill(dst + row.insideEnd, dst + box.width, 0u);
        }
        linesUpTo(SourceHeight - 1);
        for (const CrtTables::EdgePixel& e : t.edge) {
            const std::uint32_t x = e.at % box.width;
            const CrtTables::Row& beam = t.fineRows[e.fine];
            std::uint32_t* p = out + static_cast<std::size_t>(box.y + e.at / box.width) * width + box.x + x;
            BlendScanlines(CrtKernel::Plain, LineOf(t, beam.upper) + e.column, LineOf(t, beam.lower) + e.column,
                           beam.beam, mask + 4 * x, p, 1, false);
            std::uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) pixel |= ((((*p >> (8 * c)) & 255u) * e.coverage + 128) >> 8) << (8 * c);
            *p = pixel;
        }
    }

    // Black around the picture.
    std::fill(out, out + static_cast<std::size_t>(box.y) * width, 0u);
    std::fill(out + static_cast<std::size_t>(box.y + box.height) * width,
              out + static_cast<std::size_t>(width) * height, 0u);
    for (int y = box.y; y < box.y + box.height; ++y) {
        std::uint32_t* line = out + static_cast<std::size_t>(y) * width;
        std::fill(line, line + box.x, 0u);
        std::fill(line + box.x + box.width, line + width, 0u);
    }
}
