// Reading a PNG file back with libpng, to check what was written.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

// The picture as 0x00RRGGBB pixels; false when the file is no PNG.
inline bool ReadPngFile(const char* path, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    // Opened in binary mode. If this fails, the three outputs keep what the caller had in them.
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row;
    // Changed between setjmp and a possible longjmp, so it must be volatile to have a defined
    // value afterwards.
    volatile bool read = false;
    // With no error handlers given, libpng reports an error by jumping back here with a non-zero
    // value, which leads straight to the clean-up. The outputs may be partly filled by then.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        // These four bring palette, grey, 16-bit and alpha pictures to three bytes a pixel, which
        // the indexing by 3 * x relies on.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_strip_alpha(png);
        // Must follow the transformations, or the row size below would be that of the stored
        // format.
        png_read_update_info(png, info);
        width = static_cast<int>(png_get_image_width(png, info));
        height = static_cast<int>(png_get_image_height(png, info));
        row.resize(png_get_rowbytes(png, info));
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
            for (int x = 0; x < width; ++x) {
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    static_cast<std::uint32_t>(row[3 * x]) << 16 | static_cast<std::uint32_t>(row[3 * x + 1]) << 8 |
                    row[3 * x + 2];
            }
        }
        read = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return read;
}
