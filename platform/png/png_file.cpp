// PNG files through libpng. Its errors jump back to the setjmp in the same
// function, which then cleans up as on success.
#include "platform/png_file.h"

#include <png.h>

#include <unistd.h>
#include <csetjmp>
#include <cstdio>

#include <vector>

bool WritePngFile(int fd, const std::uint32_t* pixels, int width, int height)
{
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        // A failed fdopen leaves the descriptor open, so it has to be closed by hand.
        close(fd);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Allocated before setjmp, since a jump out of libpng runs no destructors; three bytes hold
    // one RGB pixel.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // Volatile, so that its value is still defined after a longjmp back to the setjmp.
    volatile bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* line = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            for (int x = 0; x < width; ++x) {
                // Red, green and blue from the top down: 0x00FF8040 gives the bytes FF, 80, 40.
                row[3 * x] = static_cast<png_byte>(line[x] >> 16);
                row[3 * x + 1] = static_cast<png_byte>(line[x] >> 8);
                row[3 * x + 2] = static_cast<png_byte>(line[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose flushes the last bytes and can fail too; it stands first so that the file closes even
    // when written is false.
    return std::fclose(file) == 0 && written;
}
