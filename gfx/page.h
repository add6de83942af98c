// Work pages: 65536-byte buffers addressed by 16-bit offsets that wrap.
// A picture is 320 x 200 at offsets 0 .. 63999; a texture is 256 x 256.
#pragma once

#include <array>
#include <cstdint>

constexpr std::uint32_t PageBytes = 65536;
constexpr std::uint32_t PictureBytes = 64000;

struct Page {
    std::array<std::uint8_t, PageBytes> bytes;

    std::uint8_t& operator[](std::uint16_t offset) { return bytes[offset]; }
    std::uint8_t operator[](std::uint16_t offset) const { return bytes[offset]; }
    std::uint8_t* data() { return bytes.data(); }
    const std::uint8_t* data() const { return bytes.data(); }
};

extern Page* PageA;
extern Page* PageB;
extern Page* PageC;
extern Page* PageD;

extern std::uint16_t RowOffset[256];
