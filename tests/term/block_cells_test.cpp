// The block cells: each symbol draws the parts of the frame it stands for
// in their colours, flat frames stay flat at any size, the printed cells
// are the frame's (in 24-bit and 256 colours) and say their colours once
// where they repeat, and the picture is no further from the frame than
// libchafa's own.
#include <gtest/gtest.h>

#include <chafa.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/term/block_cells.h"
#include "platform/term/terminal_picture.h"

namespace {

// The parts of a cell a symbol draws in its foreground colour, on a grid of
// 2 across and 6 down (row by row), from the shapes Unicode gives them.
using Shape = std::array<bool, 12>;

Shape FromQuadrants(bool upperLeft, bool upperRight, bool lowerLeft, bool lowerRight)
{
    Shape s{};
    for (int row = 0; row < 6; ++row) {
        s[static_cast<std::size_t>(2 * row)] = row < 3 ? upperLeft : lowerLeft;
        s[static_cast<std::size_t>(2 * row + 1)] = row < 3 ? upperRight : lowerRight;
    }
    return s;
}

// Sextant n: bit 0 the upper left third, 1 the upper right, 2 middle left,
// and so on down.
Shape FromSextants(int n)
{
    Shape s{};
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 2; ++column)
            s[static_cast<std::size_t>(2 * row + column)] = (n >> (row / 2 * 2 + column)) & 1;
    return s;
}

std::optional<Shape> ShapeOf(char32_t symbol)
{
    switch (symbol) {
    case U' ':
        return FromQuadrants(false, false, false, false);
    case U'\u2588':
        return FromQuadrants(true, true, true, true);  // full block
    case U'\u2580':
        return FromQuadrants(true, true, false, false);  // upper half
    case U'\u2584':
        return FromQuadrants(false, false, true, true);  // lower half
    case U'\u258c':
        return FromQuadrants(true, false, true, false);  // left half
    case U'\u2590':
        return FromQuadrants(false, true, false, true);  // right half
    case U'\u2596':
        return FromQuadrants(false, false, true, false);  // lower left
    case U'\u2597':
        return FromQuadrants(false, false, false, true);  // lower right
    case U'\u2598':
        return FromQuadrants(true, false, false, false);  // upper left
    case U'\u259d':
        return FromQuadrants(false, true, false, false);  // upper right
    case U'\u2599':
        return FromQuadrants(true, false, true, true);  // all but upper right
    case U'\u259a':
        return FromQuadrants(true, false, false, true);  // upper left, lower right
    case U'\u259b':
        return FromQuadrants(true, true, true, false);  // all but lower right
    case U'\u259c':
        return FromQuadrants(true, true, false, true);  // all but lower left
    case U'\u259e':
        return FromQuadrants(false, true, true, false);  // upper right, lower left
    case U'\u259f':
        return FromQuadrants(false, true, true, true);  // all but upper left
    default:
        break;
    }
    // U+1FB00 on: the sextants 1 to 62 without the two halves, 21 and 42.
    if (symbol >= 0x1fb00 && symbol <= 0x1fb3b) {
        int n = static_cast<int>(symbol - 0x1fb00) + 1;
        if (n >= 21) ++n;
        if (n >= 42) ++n;
        return FromSextants(n);
    }
    return std::nullopt;
}

bool InSet(char32_t symbol, TerminalSymbols set)
{
    const bool halves = symbol == U' ' || symbol == U'\u2588' || symbol == U'\u2580' || symbol == U'\u2584' ||
        symbol == U'\u258c' || symbol == U'\u2590';
    const bool quadrant = symbol >= 0x2596 && symbol <= 0x259f;
    const bool sextant = symbol >= 0x1fb00 && symbol <= 0x1fb3b;
    switch (set) {
    case TerminalSymbols::HalfBlocks:
        return halves;
    case TerminalSymbols::Quadrants:
        return halves || quadrant;
    case TerminalSymbols::Sextants:
        return halves || quadrant || sextant;
    }
    return false;
}

// The colour a cell shows at a part of its 2 x 6 grid.
std::uint32_t Shown(const BlockCell& cell, int column, int row)
{
    const std::optional<Shape> shape = ShapeOf(cell.symbol);
    EXPECT_TRUE(shape.has_value()) << std::hex << static_cast<std::uint32_t>(cell.symbol);
    if (!shape) return 0xffffffffu;
    return (*shape)[static_cast<std::size_t>(2 * row + column)] ? cell.foreground : cell.background;
}

std::uint32_t Colour(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return most;
}

// 160 x 50 cells of 2 x 4 pixels: each quadrant of a cell is one pixel
// across and two down, in one of two colours after the cell's mask (upper
// left 1, upper right 2, lower left 4, lower right 8).
constexpr int GridColumns = 160;
constexpr int GridRows = 50;

struct QuadrantFrame {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(ScreenBytes);
    std::vector<std::array<std::uint32_t, 4>> quadrants;  // per cell
};

// The levels of the 6 x 6 x 6 colour cube of 256-colour terminals (indices
// 16 to 231), and the colour of cube index 16 + 36 r + 6 g + b.
constexpr int CubeLevels[] = {0, 95, 135, 175, 215, 255};

std::uint32_t CubeColour(int r, int g, int b)
{
    return Colour(CubeLevels[r], CubeLevels[g], CubeLevels[b]);
}

// Colours of the cube alone: none of them is one of the 16 system colours.
QuadrantFrame MakeQuadrantFrame(const std::vector<int>& masks, bool cubeColours = false)
{
    QuadrantFrame f;
    for (int cy = 0; cy < GridRows; ++cy) {
        for (int cx = 0; cx < GridColumns; ++cx) {
            const int cell = cy * GridColumns + cx;
            const int mask = masks[static_cast<std::size_t>(cell) % masks.size()];
            const std::uint32_t fore = cubeColours ? CubeColour(1 + cx % 4, 1 + cy % 4, 1 + (cx / 4) % 4)
                                                   : Colour(40 + cx, 200 - cy, (cx * 7 + cy * 3) & 0xff);
            const std::uint32_t back =
                cubeColours ? CubeColour(4 - cx % 4, 1 + (cy / 4) % 4, 4 - cy % 4) : Colour(255 - cx, cy * 4, 90);
            std::array<std::uint32_t, 4> q{};
            for (int i = 0; i < 4; ++i) q[static_cast<std::size_t>(i)] = (mask >> i) & 1 ? fore : back;
            f.quadrants.push_back(q);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 2; ++x)
                    f.pixels[static_cast<std::size_t>((cy * 4 + y) * ScreenWidth + cx * 2 + x)] =
                        q[static_cast<std::size_t>(y / 2 * 2 + x)];
        }
    }
    return f;
}

void ExpectQuadrantsShown(const std::vector<BlockCell>& cells, const QuadrantFrame& frame, const char* what)
{
    int wrong = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (int q = 0; q < 4; ++q) {
            const std::uint32_t shown = Shown(cells[i], q % 2, q / 2 * 3);
            if (shown != frame.quadrants[i][static_cast<std::size_t>(q)] && ++wrong <= 5)
                ADD_FAILURE() << what << ": cell " << i % GridColumns << "," << i / GridColumns << " quadrant " << q
                              << " shows " << std::hex << shown << " for "
                              << frame.quadrants[i][static_cast<std::size_t>(q)];
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(BlockCellsTest, EachSymbolDrawsTheQuadrantsItStandsForInTheirColours)
{
    std::vector<int> every(16);
    for (int m = 0; m < 16; ++m) every[static_cast<std::size_t>(m)] = m;
    // The halves alone draw no quadrant by itself.
    const std::vector<int> halves = {0, 3, 5, 10, 12, 15};
    struct Case {
        TerminalSymbols symbols;
        const std::vector<int>& masks;
        const char* name;
    };
    const Case cases[] = {
        {TerminalSymbols::HalfBlocks, halves, "half blocks"},
        {TerminalSymbols::Quadrants, every, "quadrants"},
        // The sextants' set keeps the quadrants, which thirds cannot draw.
        {TerminalSymbols::Sextants, every, "sextants"},
    };
    for (const Case& c : cases) {
        const QuadrantFrame frame = MakeQuadrantFrame(c.masks);
        BlockCells blocks(c.symbols, GridColumns, GridRows);
        const std::vector<BlockCell>& cells = blocks.Convert(frame.pixels.data());
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(GridColumns * GridRows));
        for (const BlockCell& cell : cells) EXPECT_TRUE(InSet(cell.symbol, c.symbols)) << c.name;
        ExpectQuadrantsShown(cells, frame, c.name);
    }
}

TEST(BlockCellsTest, SextantsDrawTheThirdsOfTheFrame)
{
    // Cells of 2 x 8 pixels: a pixel row belongs to the third its middle is
    // in, so a third's mean is at least three quarters its own colour.
    constexpr int Rows = 25;
    const std::uint32_t fore = Colour(250, 240, 20);
    const std::uint32_t back = Colour(10, 30, 200);
    std::vector<std::uint32_t> pixels(ScreenBytes);
    std::vector<int> masks;
    for (int cy = 0; cy < Rows; ++cy) {
        for (int cx = 0; cx < GridColumns; ++cx) {
            const int mask = (cx + cy * GridColumns) % 64;
            masks.push_back(mask);
            for (int y = 0; y < 8; ++y) {
                const int third = (2 * y + 1) * 3 / 16;
                for (int x = 0; x < 2; ++x)
                    pixels[static_cast<std::size_t>((cy * 8 + y) * ScreenWidth + cx * 2 + x)] =
                        (mask >> (third * 2 + x)) & 1 ? fore : back;
            }
        }
    }
    BlockCells blocks(TerminalSymbols::Sextants, GridColumns, Rows);
    const std::vector<BlockCell>& cells = blocks.Convert(pixels.data());
    int wrong = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (int part = 0; part < 12; ++part) {
            const bool inFore = (masks[i] >> (part / 4 * 2 + part % 2)) & 1;
            const std::uint32_t shown = Shown(cells[i], part % 2, part / 2);
            if (ChannelDistance(shown, inFore ? fore : back) > 64 && ++wrong <= 5)
                ADD_FAILURE() << "sextant " << masks[i] << " part " << part << " shows " << std::hex << shown;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(BlockCellsTest, AFlatFrameIsOneColourEverywhereAtEverySize)
{
    struct Size {
        int columns;
        int rows;
    };
    const Size sizes[] = {{1, 1}, {3, 7}, {67, 25}, {319, 201}, {640, 400}};
    // White: the sums at their largest.
    for (std::uint32_t colour : {Colour(255, 255, 255), Colour(0x12, 0x34, 0x56)}) {
        const std::vector<std::uint32_t> frame(ScreenBytes, colour);
        for (const Size& size : sizes) {
            for (TerminalSymbols symbols :
                 {TerminalSymbols::HalfBlocks, TerminalSymbols::Quadrants, TerminalSymbols::Sextants}) {
                BlockCells blocks(symbols, size.columns, size.rows);
                const std::vector<BlockCell>& cells = blocks.Convert(frame.data());
                ASSERT_EQ(cells.size(), static_cast<std::size_t>(size.columns * size.rows));
                int wrong = 0;
                for (const BlockCell& cell : cells) {
                    const std::optional<Shape> shape = ShapeOf(cell.symbol);
                    if (!shape) ++wrong;
                    for (int part = 0; shape && part < 12; ++part)
                        wrong +=
                            ((*shape)[static_cast<std::size_t>(part)] ? cell.foreground : cell.background) != colour;
                }
                EXPECT_EQ(wrong, 0) << size.columns << "x" << size.rows << " colour " << std::hex << colour;
            }
        }
    }
}

// A 256-colour index as xterm shows it: the cube and the greys; the 16
// system colours, which terminals set as they like, as no colour at all.
std::uint32_t PaletteColour(int index)
{
    if (index < 16) return 0xff000000u;
    if (index >= 232) return Colour(8 + 10 * (index - 232), 8 + 10 * (index - 232), 8 + 10 * (index - 232));
    const int cube = index - 16;
    return CubeColour(cube / 36, cube / 6 % 6, cube % 6);
}

// The cells a terminal shows after the bytes of one frame: cursor moves,
// SGR colours (reset, 38;2 and 48;2, 38;5 and 48;5) and UTF-8 symbols.
struct Screen {
    std::vector<std::vector<BlockCell>> cells;
    int colourChanges = 0;
    int paletteChanges = 0;  // of those, 256-colour indices
};

Screen Replay(const std::string& bytes, int columns, int rows)
{
    Screen s;
    s.cells.assign(static_cast<std::size_t>(rows), std::vector<BlockCell>(static_cast<std::size_t>(columns)));
    int row = 0;
    int column = 0;
    std::uint32_t fore = 0;
    std::uint32_t back = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
            const std::string params = bytes.substr(i + 2, end - i - 2);
            std::vector<int> n;
            std::size_t from = 0;
            while (from <= params.size()) {
                const std::size_t to = std::min(params.find(';', from), params.size());
                n.push_back(to > from ? std::stoi(params.substr(from, to - from)) : 0);
                from = to + 1;
            }
            if (bytes[end] == 'H') {
                row = n[0] - 1;
                column = n.size() > 1 ? n[1] - 1 : 0;
            } else if (bytes[end] == 'm') {
                for (std::size_t k = 0; k < n.size(); ++k) {
                    if ((n[k] == 38 || n[k] == 48) && k + 4 < n.size() && n[k + 1] == 2) {
                        (n[k] == 38 ? fore : back) = Colour(n[k + 2], n[k + 3], n[k + 4]);
                        ++s.colourChanges;
                        k += 4;
                    } else if ((n[k] == 38 || n[k] == 48) && k + 2 < n.size() && n[k + 1] == 5) {
                        (n[k] == 38 ? fore : back) = PaletteColour(n[k + 2]);
                        ++s.colourChanges;
                        ++s.paletteChanges;
                        k += 2;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t symbol = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k) symbol = symbol << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3f);
        i += static_cast<std::size_t>(length);
        if (symbol == U'\n' || symbol == U'\r') continue;
        if (row >= 0 && row < rows && column >= 0 && column < columns)
            s.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = {symbol, fore, back};
        ++column;
    }
    return s;
}

// A terminal of 160 x 50 cells 5 x 12 pixels in size: the 4:3 picture
// takes all of it, 2 x 4 frame pixels a cell.
const TerminalSize GridTerminal{GridColumns, GridRows, 5, 12};
const TerminalMode TrueColourQuadrants{TerminalPixels::Symbols, TerminalColours::TrueColour,
                                       TerminalSymbols::Quadrants};

TEST(BlockCellsTest, ThePrintedCellsAreTheFrames)
{
    std::vector<int> every(16);
    for (int m = 0; m < 16; ++m) every[static_cast<std::size_t>(m)] = (m * 5) % 16;
    struct Case {
        TerminalColours colours;
        bool cubeColours;  // a frame 256 colours show exactly
        const char* name;
    };
    for (const Case c : {Case{TerminalColours::TrueColour, false, "24-bit colour"},
                         Case{TerminalColours::Indexed256, true, "256 colours"}}) {
        const QuadrantFrame frame = MakeQuadrantFrame(every, c.cubeColours);
        TerminalPicture picture({TerminalPixels::Symbols, c.colours, TerminalSymbols::Quadrants}, GridTerminal);
        ASSERT_EQ(picture.Area(), (PictureArea{0, 0, GridColumns, GridRows}));
        // The second frame too: libchafa's canvas is used again.
        for (int pass = 0; pass < 2; ++pass) {
            std::string out;
            picture.Draw(frame.pixels.data(), out);
            const Screen screen = Replay(out, GridColumns, GridRows);
            std::vector<BlockCell> cells;
            for (const auto& row : screen.cells) cells.insert(cells.end(), row.begin(), row.end());
            ExpectQuadrantsShown(cells, frame, c.name);
            EXPECT_EQ(screen.paletteChanges, c.cubeColours ? screen.colourChanges : 0) << c.name;
        }
    }
}

TEST(BlockCellsTest, ColoursThatRepeatAreSaidOnceARow)
{
    // A checkerboard of cells split the same way in two colours, each cell
    // the inverse of the one before: a symbol or its inverse keeps both.
    const std::uint32_t red = Colour(220, 20, 20);
    const std::uint32_t blue = Colour(20, 20, 220);
    struct Case {
        int splitMask;
        const char* name;
    };
    for (const Case c : {Case{3, "upper half"}, Case{1, "upper left"}, Case{6, "diagonal"}}) {
        std::vector<std::uint32_t> pixels(ScreenBytes);
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                const int quadrant = (y % 4) / 2 * 2 + x % 2;
                const bool flip = ((x / 2) + (y / 4)) % 2 != 0;
                pixels[static_cast<std::size_t>(y * ScreenWidth + x)] =
                    (((c.splitMask >> quadrant) & 1) != 0) != flip ? red : blue;
            }
        }
        TerminalPicture picture(TrueColourQuadrants, GridTerminal);
        std::string out;
        picture.Draw(pixels.data(), out);
        const Screen screen = Replay(out, GridColumns, GridRows);
        // Each row starts with both colours: libchafa resets them at a row's
        // end.
        EXPECT_EQ(screen.colourChanges, 2 * GridRows) << c.name;
    }
}

// The mean distance (in RGB) between what the cells show and the frame,
// sampled on a grid of 6 x 6 points a cell.
double MeanError(const std::vector<BlockCell>& cells, int columns, int rows, const std::vector<std::uint32_t>& frame)
{
    double sum = 0;
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < columns; ++cx) {
            const BlockCell& cell = cells[static_cast<std::size_t>(cy * columns + cx)];
            for (int sy = 0; sy < 6; ++sy) {
                for (int sx = 0; sx < 6; ++sx) {
                    const std::uint32_t shown = Shown(cell, sx / 3, sy);
                    const int u = static_cast<int>((cx + (sx + 0.5) / 6) / columns * ScreenWidth);
                    const int v = static_cast<int>((cy + (sy + 0.5) / 6) / rows * ScreenHeight);
                    const std::uint32_t source = frame[static_cast<std::size_t>(v * ScreenWidth + u)];
                    double d2 = 0;
                    for (int shift : {0, 8, 16}) {
                        const double d = static_cast<double>((shown >> shift) & 0xff) - ((source >> shift) & 0xff);
                        d2 += d * d;
                    }
                    sum += std::sqrt(d2);
                }
            }
        }
    }
    return sum / (static_cast<double>(columns) * rows * 36);
}

// The cells libchafa itself chooses, as the terminal video set it up
// before: its symbol search at work factor 0.2, no dithering, RGB.
std::vector<BlockCell> LibchafasCells(TerminalSymbols symbols, int columns, int rows,
                                      const std::vector<std::uint32_t>& frame)
{
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_work_factor(config, 0.2f);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_RGB);
    int tags = CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD;
    if (symbols == TerminalSymbols::Sextants) tags |= CHAFA_SYMBOL_TAG_SEXTANT;
    ChafaSymbolMap* map = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(tags));
    chafa_canvas_config_set_symbol_map(config, map);
    chafa_symbol_map_unref(map);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    std::vector<std::uint32_t> opaque(frame);
    for (std::uint32_t& p : opaque) p |= 0xff000000u;
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_BGRA8_UNASSOCIATED, reinterpret_cast<const guint8*>(opaque.data()),
                                 ScreenWidth, ScreenHeight, ScreenWidth * 4);
    std::vector<BlockCell> cells;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            gint fore = 0;
            gint back = 0;
            chafa_canvas_get_colors_at(canvas, x, y, &fore, &back);
            cells.push_back({chafa_canvas_get_char_at(canvas, x, y), static_cast<std::uint32_t>(fore),
                             static_cast<std::uint32_t>(back)});
        }
    }
    chafa_canvas_unref(canvas);
    return cells;
}

TEST(BlockCellsTest, NoFurtherFromTheFrameThanLibchafasOwnCells)
{
    // Frames like the effects': flat palette areas with hard edges, rings
    // of a tunnel, a smooth ramp, and noise.
    std::mt19937 random(7);
    std::vector<std::vector<std::uint32_t>> frames(4, std::vector<std::uint32_t>(ScreenBytes));
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * ScreenWidth + x);
            const int block = (x / 23 * 7 + y / 17 * 13) % 5;
            frames[0][i] = Colour(block * 60, 255 - block * 50, (block * 97) & 0xff);
            const double r = std::hypot(x - 160.0, (y - 100.0) * 1.2);
            const int ring = static_cast<int>(r / 6) % 8;
            frames[1][i] = Colour(ring * 32, ring * 16, 255 - ring * 30);
            frames[2][i] = Colour(x * 255 / ScreenWidth, y * 255 / ScreenHeight, 128);
            frames[3][i] = random() & 0xffffffu;
        }
    }
    struct Size {
        int columns;
        int rows;
    };
    for (const Size size : {Size{67, 25}, Size{160, 60}}) {
        for (TerminalSymbols symbols : {TerminalSymbols::Quadrants, TerminalSymbols::Sextants}) {
            for (std::size_t f = 0; f < frames.size(); ++f) {
                BlockCells blocks(symbols, size.columns, size.rows);
                const double ours = MeanError(blocks.Convert(frames[f].data()), size.columns, size.rows, frames[f]);
                const double libchafas = MeanError(LibchafasCells(symbols, size.columns, size.rows, frames[f]),
                                                   size.columns, size.rows, frames[f]);
                EXPECT_LE(ours, libchafas) << "frame " << f << " at " << size.columns << "x" << size.rows
                                           << (symbols == TerminalSymbols::Sextants ? " sextants" : " quadrants");
            }
        }
    }
}

}  // namespace
