// Writes the program's icon, 128 x 128: "K" over "77" drawn with the
// program's own font, glowing as in the title (one smoothing pass over the
// letters in colour 127, shown through the blue ramp), doubled crisply. The
// PNG is the desktop's; the C++ source gives the window the same pixels.
//
//   icon_writer FONT.PCX ICON.PNG ICON.CPP
#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "driver/program_icon.h"

#include "gfx/font.h"
#include "gfx/page.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "platform/display.h"
#include "platform/png_file.h"

namespace {

constexpr int Crop = 64;  // the square of the picture that the icon shows
constexpr int Left = 128;  // its top left corner in the picture
constexpr int Top = 68;
constexpr int Enlarge = 2;  // each picture pixel a 2 x 2 block of the icon
constexpr int IconSide = Crop * Enlarge;
static_assert(IconSide == ProgramIconSide);

bool WriteSource(const char* path, const std::vector<std::uint32_t>& icon)
{
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    std::fprintf(out, "// Made by icon_writer.\n#include \"driver/program_icon.h\"\n\n");
    std::fprintf(out, "const std::uint32_t ProgramIconPixels[ProgramIconSide * ProgramIconSide] = {\n");
    for (std::size_t i = 0; i < icon.size(); ++i) {
        std::fprintf(out, "0x%06x,%s", static_cast<unsigned>(icon[i]), i % 8 == 7 ? "\n" : " ");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_writer FONT.PCX ICON.PNG ICON.CPP\n");
        return 2;
    }
    static Page font{};
    static Page picture{};
    LoadPcx(argv[1], font);
    FillPage(picture, 0);
    DrawText("K", Left + 16, Top + 14, font, picture, 127);
    DrawText("77", Left + 7, Top + 34, font, picture, 127);
    BlurPage8(picture);
    RampBlue(0);

    std::vector<std::uint32_t> icon(static_cast<std::size_t>(IconSide) * IconSide);
    for (int y = 0; y < IconSide; ++y) {
        for (int x = 0; x < IconSide; ++x) {
            const std::uint8_t index =
                picture[static_cast<std::uint16_t>((Top + y / Enlarge) * 320 + Left + x / Enlarge)];
            const Colour c = GetColour(index);
            icon[static_cast<std::size_t>(y) * IconSide + static_cast<std::size_t>(x)] =
                static_cast<std::uint32_t>(ExpandComponent(c.r)) << 16 |
                static_cast<std::uint32_t>(ExpandComponent(c.g)) << 8 | ExpandComponent(c.b);
        }
    }
    const int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !WritePngFile(fd, icon.data(), IconSide, IconSide)) {
        std::perror(argv[2]);
        return 1;
    }
    if (!WriteSource(argv[3], icon)) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
