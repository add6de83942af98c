/*
 * Encodes a picture as a header of 128 bytes, the run-length coded scan lines, a marker byte and
 * the 768 palette bytes. The header is filled in place at fixed offsets, while all that follows is
 * appended, so the order of the later steps is the order in the file.
 */
#include "pcx_writer.h"

namespace {

constexpr int HeaderSize = 128;
constexpr int MaxRun = 63;
// Both top bits set mark a count, and the six bits below hold the run, which is why a run ends at
// 63.
constexpr std::uint8_t CountFlag = 192;
constexpr std::uint8_t PaletteMarker = 12;

void PutWord(std::vector<std::uint8_t>& out, int at, int value)
{
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// A hundred zeros become 255, 0, 229, 0: runs of 63 and 37, each added to 192. A lone 200 becomes
// 193, 200, as it would otherwise read as a count.
void EncodeLine(std::vector<std::uint8_t>& out, const std::uint8_t* line, int width)
{
    int x = 0;
    while (x < width) {
        std::uint8_t value = line[x];
        int run = 1;
        while (x + run < width && run < MaxRun && line[x + run] == value) ++run;
        // A lone byte below 192 stands for itself; anything else needs a count.
        if (run > 1 || value >= CountFlag) out.push_back(static_cast<std::uint8_t>(CountFlag + run));
        out.push_back(value);
        x += run;
    }
}

}  // namespace

std::vector<std::uint8_t> EncodePcx(const std::vector<std::uint8_t>& pixels, int width, int height,
                                    const PcxPalette& palette)
{
    std::vector<std::uint8_t> out(HeaderSize, 0);
    out[0] = 10;  // ZSoft
    out[1] = 5;  // version 3.0 and later, with the 256-colour palette
    out[2] = 1;  // run-length coding
    out[3] = 8;  // bits per pixel
    PutWord(out, 4, 0);
    PutWord(out, 6, 0);
    // The header holds the last column and row, not the size: a width of 320 is stored as 319,
    // bytes 3Fh 01h.
    PutWord(out, 8, width - 1);
    PutWord(out, 10, height - 1);
    PutWord(out, 12, 72);  // resolution in dots per inch: not meaningful here
    PutWord(out, 14, 72);
    for (int i = 0; i < 48; ++i) out[16 + i] = palette[i];
    out[65] = 1;  // planes
    // This is the number of bytes in a decoded line. It equals the width because EncodeLine adds
    // no padding.
    PutWord(out, 66, width);
    PutWord(out, 68, 1);  // colour palette
    for (int y = 0; y < height; ++y) EncodeLine(out, &pixels[y * width], width);
    out.push_back(PaletteMarker);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

PcxPalette VgaTextPalette()
{
    static constexpr std::uint8_t colours[16][3] = {
        {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
        {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
        {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
    };
    PcxPalette palette{};
    for (int i = 0; i < 16; ++i) {
        for (int k = 0; k < 3; ++k) palette[3 * i + k] = colours[i][k];
    }
    return palette;
}
