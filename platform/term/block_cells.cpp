// libchafa finds a cell's symbol from an 8 x 8 block of its own scaled
// copy of the frame, sorting those 64 pixels by each channel first: 32 ms
// of CPU for a frame of 160 x 60 cells, more than a frame's time at 60 a
// second. The block symbols are made of at most twelve equal parts, so the
// means of those parts, taken from the frame once, are all the choice needs:
// a cell costs a few dozen sums.
#include "platform/term/block_cells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "platform/display.h"

namespace {

// A colour, or a sum of them.
struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
};

Rgb operator+(Rgb a, Rgb b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

Rgb operator-(Rgb a, Rgb b)
{
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}

float Square(Rgb c)
{
    return c.r * c.r + c.g * c.g + c.b * c.b;
}

// A symbol's split of the cell into its two colours: the units (quadrants
// or sextants) drawn in the foreground, the symbol and its inverse.
struct Split {
    std::uint8_t mask;
    char32_t symbol;
    char32_t inverse;
};

// Quadrant masks: upper left 1, upper right 2, lower left 4, lower right 8.
constexpr Split TopHalf{3, U'\u2580', U'\u2584'};
constexpr Split LeftHalf{5, U'\u258c', U'\u2590'};
constexpr std::array<Split, 2> HalfSplits{TopHalf, LeftHalf};
constexpr std::array<Split, 7> QuadrantSplits{
    TopHalf,
    LeftHalf,
    Split{1, U'\u2598', U'\u259f'},
    Split{2, U'\u259d', U'\u2599'},
    Split{4, U'\u2596', U'\u259c'},
    Split{6, U'\u259e', U'\u259a'},
    Split{7, U'\u259b', U'\u2597'},
};
// The halves across and the quadrants, which the sextants cannot draw.
constexpr std::array<Split, 6> QuadrantsBesideSextants{
    TopHalf, QuadrantSplits[2], QuadrantSplits[3], QuadrantSplits[4], QuadrantSplits[5], QuadrantSplits[6],
};

// Sextant masks: bit 0 the upper left, 1 upper right, 2 middle left, ...,
// 5 lower right, Unicode's order; the sextants of U+1FB00 leave out the
// empty and full cell and the left and right halves.
constexpr int LeftColumn = 0b010101;
constexpr int RightColumn = 0b101010;

constexpr char32_t SextantSymbol(int mask)
{
    if (mask == 0) return U' ';
    if (mask == 63) return U'\u2588';
    if (mask == LeftColumn) return U'\u258c';
    if (mask == RightColumn) return U'\u2590';
    return static_cast<char32_t>(0x1fb00 + mask - 1 - (mask > LeftColumn) - (mask > RightColumn));
}

// Every split once: the masks without the lower right sextant.
constexpr std::array<Split, 31> MakeSextantSplits()
{
    std::array<Split, 31> splits{};
    for (int mask = 1; mask < 32; ++mask)
        splits[mask - 1] = {static_cast<std::uint8_t>(mask), SextantSymbol(mask), SextantSymbol(63 - mask)};
    return splits;
}
constexpr std::array<Split, 31> SextantSplits = MakeSextantSplits();

constexpr char32_t Space = U' ';
constexpr char32_t FullBlock = U'\u2588';
// A split wins over the one before only by more than rounding: a flat cell
// stays one colour.
constexpr float Tolerance = 1e-5f;
constexpr float FrameArea = static_cast<float>(ScreenWidth) * ScreenHeight;

// For each of outputs parts of length inputs/outputs of a line of inputs
// pixels: the pixels it covers, each weighed by its overlap in units of
// 1/outputs of a pixel, so that a part's weights add up to inputs.
std::vector<BlockCells::Taps> BoxTaps(int inputs, int outputs, std::vector<std::uint32_t>& weights)
{
    std::vector<BlockCells::Taps> taps(static_cast<std::size_t>(outputs));
    for (int j = 0; j < outputs; ++j) {
        const long begin = static_cast<long>(j) * inputs;
        const long end = begin + inputs;
        BlockCells::Taps& t = taps[static_cast<std::size_t>(j)];
        t.first = static_cast<int>(begin / outputs);
        t.weights = static_cast<int>(weights.size());
        for (long i = t.first; i * outputs < end; ++i) {
            const long overlap = std::min(end, (i + 1) * outputs) - std::max(begin, i * outputs);
            weights.push_back(static_cast<std::uint32_t>(overlap));
            ++t.count;
        }
    }
    return taps;
}

// A pixel's channels in 16-bit lanes, so that one multiply weighs all
// three: a column's weights add up to the frame's height, and 255 times
// that fits a lane.
std::uint64_t Lanes(std::uint32_t pixel)
{
    return (static_cast<std::uint64_t>((pixel >> 16) & 0xff) << 32) | ((pixel & 0xff00u) << 8) | (pixel & 0xffu);
}

std::uint32_t Packed(Rgb c, float parts)
{
    const auto channel = [parts](float sum) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(sum / parts), 0L, 255L));
    };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// The colours the cell before left the terminal with; none at a row's
// start, where each row begins afresh.
struct Carried {
    bool known = false;
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
};

BlockCell OneColour(std::uint32_t colour, const Carried& before)
{
    if (!before.known) return {Space, colour, colour};
    if (colour == before.foreground && colour != before.background) return {FullBlock, colour, before.background};
    return {Space, before.foreground, colour};
}

BlockCell TwoColours(const Split& split, std::uint32_t foreground, std::uint32_t background, const Carried& before)
{
    const BlockCell plain{split.symbol, foreground, background};
    const BlockCell inverse{split.inverse, background, foreground};
    if (!before.known) return plain;
    const auto kept = [&](const BlockCell& c) {
        return (c.foreground == before.foreground) + (c.background == before.background);
    };
    return kept(inverse) > kept(plain) ? inverse : plain;
}

// The best split of a cell among splits of units each unitParts parts:
// the one with the most of the sum of |sum of a side|^2 / its parts, which
// is the least squared error with each side at its mean.
template <std::size_t Units, std::size_t Count>
void FindBest(const std::array<Rgb, Units>& units, int unitParts, Rgb total, int totalParts,
              const std::array<Split, Count>& splits, float& bestScore, const Split*& best)
{
    for (const Split& s : splits) {
        Rgb side;
        for (unsigned m = s.mask; m != 0; m &= m - 1)
            side = side + units[static_cast<std::size_t>(std::countr_zero(m))];
        const int sideParts = std::popcount(static_cast<unsigned>(s.mask)) * unitParts;
        const float score = Square(side) / static_cast<float>(sideParts) +
            Square(total - side) / static_cast<float>(totalParts - sideParts);
        if (score > bestScore * (1 + Tolerance)) {
            bestScore = score;
            best = &s;
        }
    }
}

}  // namespace

BlockCells::BlockCells(TerminalSymbols symbols, int columns, int rows)
    : symbols_(symbols),
      columns_(std::max(1, columns)),
      rows_(std::max(1, rows)),
      partRows_(symbols == TerminalSymbols::Sextants ? 6 : 2)
{
    across_ = BoxTaps(ScreenWidth, 2 * columns_, weights_);
    down_ = BoxTaps(ScreenHeight, partRows_ * rows_, weights_);
    line_.resize(ScreenWidth);
    parts_.resize(static_cast<std::size_t>(partRows_) * rows_ * 2 * columns_ * 3);
    cells_.resize(static_cast<std::size_t>(columns_) * rows_);
}

const std::vector<BlockCell>& BlockCells::Convert(const std::uint32_t* pixels)
{
    const int partColumns = 2 * columns_;
    float* part = parts_.data();
    for (const Taps& down : down_) {
        std::fill(line_.begin(), line_.end(), 0);
        for (int k = 0; k < down.count; ++k) {
            const std::uint64_t w = weights_[static_cast<std::size_t>(down.weights + k)];
            const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(down.first + k) * ScreenWidth;
            for (int x = 0; x < ScreenWidth; ++x) line_[static_cast<std::size_t>(x)] += w * Lanes(row[x]);
        }
        for (int i = 0; i < partColumns; ++i) {
            const Taps& across = across_[static_cast<std::size_t>(i)];
            std::uint32_t r = 0;
            std::uint32_t g = 0;
            std::uint32_t b = 0;
            for (int k = 0; k < across.count; ++k) {
                const std::uint32_t w = weights_[static_cast<std::size_t>(across.weights + k)];
                const std::uint64_t v = line_[static_cast<std::size_t>(across.first + k)];
                r += w * static_cast<std::uint32_t>(v >> 32);
                g += w * static_cast<std::uint32_t>((v >> 16) & 0xffff);
                b += w * static_cast<std::uint32_t>(v & 0xffff);
            }
            *part++ = static_cast<float>(r) / FrameArea;
            *part++ = static_cast<float>(g) / FrameArea;
            *part++ = static_cast<float>(b) / FrameArea;
        }
    }
    for (int row = 0; row < rows_; ++row) ChooseRow(row);
    return cells_;
}

void BlockCells::ChooseRow(int row)
{
    const std::size_t stride = static_cast<std::size_t>(2 * columns_) * 3;
    const float* top = parts_.data() + static_cast<std::size_t>(row) * partRows_ * stride;
    const auto partAt = [&](int column, int partRow) {
        const float* p = top + static_cast<std::size_t>(partRow) * stride + static_cast<std::size_t>(column) * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    Carried before;
    BlockCell* cell = cells_.data() + static_cast<std::size_t>(row) * columns_;
    for (int column = 0; column < columns_; ++column, ++cell) {
        const int left = 2 * column;
        std::array<Rgb, 4> quadrants{};
        std::array<Rgb, 6> sextants{};
        for (int partRow = 0; partRow < partRows_; ++partRow) {
            const int lower = partRow * 2 / partRows_;
            quadrants[static_cast<std::size_t>(2 * lower)] =
                quadrants[static_cast<std::size_t>(2 * lower)] + partAt(left, partRow);
            quadrants[static_cast<std::size_t>(2 * lower + 1)] =
                quadrants[static_cast<std::size_t>(2 * lower + 1)] + partAt(left + 1, partRow);
            if (partRows_ == 6) {
                sextants[static_cast<std::size_t>(partRow / 2 * 2)] =
                    sextants[static_cast<std::size_t>(partRow / 2 * 2)] + partAt(left, partRow);
                sextants[static_cast<std::size_t>(partRow / 2 * 2 + 1)] =
                    sextants[static_cast<std::size_t>(partRow / 2 * 2 + 1)] + partAt(left + 1, partRow);
            }
        }
        const Rgb total = quadrants[0] + quadrants[1] + quadrants[2] + quadrants[3];
        const int totalParts = 2 * partRows_;
        const int quadrantParts = partRows_ / 2;
        float bestScore = Square(total) / static_cast<float>(totalParts);
        const Split* best = nullptr;
        switch (symbols_) {
        case TerminalSymbols::HalfBlocks:
            FindBest(quadrants, quadrantParts, total, totalParts, HalfSplits, bestScore, best);
            break;
        case TerminalSymbols::Quadrants:
            FindBest(quadrants, quadrantParts, total, totalParts, QuadrantSplits, bestScore, best);
            break;
        case TerminalSymbols::Sextants:
            FindBest(quadrants, quadrantParts, total, totalParts, QuadrantsBesideSextants, bestScore, best);
            FindBest(sextants, 2, total, totalParts, SextantSplits, bestScore, best);
            break;
        }
        if (best != nullptr) {
            Rgb side;
            const bool bySextants = best >= SextantSplits.data() && best < SextantSplits.data() + SextantSplits.size();
            for (unsigned m = best->mask; m != 0; m &= m - 1) {
                const auto unit = static_cast<std::size_t>(std::countr_zero(m));
                side = side + (bySextants ? sextants[unit] : quadrants[unit]);
            }
            const int sideParts = std::popcount(static_cast<unsigned>(best->mask)) * (bySextants ? 2 : quadrantParts);
            const std::uint32_t foreground = Packed(side, static_cast<float>(sideParts));
            const std::uint32_t background = Packed(total - side, static_cast<float>(totalParts - sideParts));
            *cell = foreground == background ? OneColour(foreground, before)
                                             : TwoColours(*best, foreground, background, before);
        } else {
            *cell = OneColour(Packed(total, static_cast<float>(totalParts)), before);
        }
        before = {true, cell->foreground, cell->background};
    }
}
