// libchafa does the image encodings, the 256-colour palette and the printing
// of cells; the block cells are chosen by block_cells.h, for a tenth to a
// twentieth of libchafa's CPU. This file sets libchafa up for the
// program's frames and places its output. The frames are flat palette art
// in motion, so no dithering (it would shimmer from frame to frame).
#include "platform/term/terminal_picture.h"

#include <chafa.h>

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/term/block_cells.h"

namespace {

// A cell of a pixel image when the terminal keeps its cell size to itself.
constexpr int AssumedCellWidth = 10;
constexpr int AssumedCellHeight = 20;
// kitty scales an image to the cells it is given itself: twice the frame's
// width keeps its pixels sharp at a sixth of the bytes of a full-screen one.
constexpr int KittyImageWidth = 2 * ScreenWidth;
// A sixel image is drawn pixel for pixel. Six times the 4:3 picture of
// 320 x 240 (1920 x 1440) fills a full-HD screen's height; a terminal that
// claims more pixels gets a smaller picture, not an image of gigabytes.
constexpr int MostImageWidth = 6 * 320;
constexpr int MostImageHeight = 6 * 240;

constexpr ChafaPixelType FramePixelType =
    std::endian::native == std::endian::little ? CHAFA_PIXEL_BGRA8_UNASSOCIATED : CHAFA_PIXEL_ARGB8_UNASSOCIATED;

ChafaPixelMode PixelMode(TerminalPixels pixels)
{
    switch (pixels) {
    case TerminalPixels::Sixel:
        return CHAFA_PIXEL_MODE_SIXELS;
    case TerminalPixels::Kitty:
        return CHAFA_PIXEL_MODE_KITTY;
    case TerminalPixels::Symbols:
        break;
    }
    return CHAFA_PIXEL_MODE_SYMBOLS;
}

void MoveCursor(std::string& out, int column, int row)
{
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

}  // namespace

struct TerminalPicture::Chafa {
    ChafaCanvas* canvas = nullptr;
    ChafaTermInfo* termInfo = nullptr;
    std::unique_ptr<BlockCells> blocks;  // the cells when they are chosen here
    std::uint32_t opaque[ScreenBytes] = {};

    ~Chafa()
    {
        if (canvas != nullptr) chafa_canvas_unref(canvas);
        if (termInfo != nullptr) chafa_term_info_unref(termInfo);
    }
};

TerminalPicture::TerminalPicture(const TerminalMode& mode, const TerminalSize& size)
    : mode_(mode), chafa_(std::make_unique<Chafa>())
{
    const bool image = mode.pixels != TerminalPixels::Symbols;
    // An image reaching the last row could scroll the screen.
    area_ = FitPicture(size, image ? 1 : 0);

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    if (image) {
        const bool known = size.cellWidth > 0 && size.cellHeight > 0;
        int cellWidth = known ? size.cellWidth : AssumedCellWidth;
        int cellHeight = known ? size.cellHeight : AssumedCellHeight;
        if (mode.pixels == TerminalPixels::Kitty && area_.columns * cellWidth > KittyImageWidth) {
            const int narrower = std::max(1, KittyImageWidth / area_.columns);
            cellHeight = std::max(1, static_cast<int>(static_cast<long>(cellHeight) * narrower / cellWidth));
            cellWidth = narrower;
        }
        // No cell larger than a whole image may be, then no more cells than
        // the largest image holds: a sixel picture shrinks, centred; kitty's
        // cells are made smaller, since it scales the image to them.
        cellWidth = std::min(cellWidth, MostImageWidth);
        cellHeight = std::min(cellHeight, MostImageHeight);
        if (mode.pixels == TerminalPixels::Kitty) {
            cellHeight = std::min(cellHeight, std::max(1, MostImageHeight / area_.rows));
        } else {
            area_ = LimitPicture(area_, MostImageWidth / cellWidth, MostImageHeight / cellHeight);
        }
        chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    }
    chafa_canvas_config_set_geometry(config, area_.columns, area_.rows);
    chafa_canvas_config_set_pixel_mode(config, PixelMode(mode.pixels));
    chafa_canvas_config_set_canvas_mode(config,
                                        image || mode.colours == TerminalColours::TrueColour
                                            ? CHAFA_CANVAS_MODE_TRUECOLOR
                                            : CHAFA_CANVAS_MODE_INDEXED_256);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_color_space(config, CHAFA_COLOR_SPACE_RGB);
    chafa_canvas_config_set_optimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);

    chafa_->canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    if (!image) {
        // In 256 colours libchafa takes the palette's colour nearest each
        // of a cell's two.
        chafa_->blocks = std::make_unique<BlockCells>(mode.symbols, area_.columns, area_.rows);
        // libchafa prints a canvas that was never drawn into as blanks,
        // whatever its cells were set to.
        const std::uint32_t black = 0xff000000u;
        chafa_canvas_draw_all_pixels(chafa_->canvas, FramePixelType, reinterpret_cast<const guint8*>(&black), 1, 1, 4);
    }
    // Our mode says which of its sequences are used; the fallback set has
    // them all in their standard forms.
    chafa_->termInfo = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

TerminalPicture::~TerminalPicture() = default;

void TerminalPicture::Draw(const std::uint32_t* pixels, std::string& out)
{
    if (chafa_->blocks != nullptr) {
        const std::vector<BlockCell>& cells = chafa_->blocks->Convert(pixels);
        for (int y = 0; y < area_.rows; ++y) {
            for (int x = 0; x < area_.columns; ++x) {
                const BlockCell& cell = cells[static_cast<std::size_t>(y) * area_.columns + x];
                chafa_canvas_set_char_at(chafa_->canvas, x, y, cell.symbol);
                chafa_canvas_set_colors_at(chafa_->canvas, x, y, static_cast<gint>(cell.foreground),
                                           static_cast<gint>(cell.background));
            }
        }
    } else {
        for (int i = 0; i < ScreenBytes; ++i) chafa_->opaque[i] = pixels[i] | 0xff000000u;
        chafa_canvas_draw_all_pixels(chafa_->canvas, FramePixelType, reinterpret_cast<const guint8*>(chafa_->opaque),
                                     ScreenWidth, ScreenHeight, ScreenWidth * 4);
    }
    GString* printed = chafa_canvas_print(chafa_->canvas, chafa_->termInfo);
    const std::string_view text(printed->str, printed->len);

    if (mode_.pixels == TerminalPixels::Kitty) {
        // The image of the frame before goes, with its stored pixels.
        out += "\x1b_Ga=d,d=A,q=2\x1b\\";
    }
    MoveCursor(out, area_.column, area_.row);
    if (mode_.pixels == TerminalPixels::Symbols) {
        // One line of cells a row; each row starts with a move of its own.
        int row = area_.row;
        std::size_t start = 0;
        for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
            out += text.substr(start, end - start);
            MoveCursor(out, area_.column, ++row);
            start = end + 1;
        }
        out += text.substr(start);
    } else {
        out += text;
    }
    out += "\x1b[0m";
    g_string_free(printed, TRUE);
}
