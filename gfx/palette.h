// The palette copy that the parts fade from, the transformed writes of a
// palette to the display, and the four 128-entry colour ramps.
// A palette buffer is 768 bytes: entries 0 .. 255, each red, green, blue.
// Entry ranges are first .. last, both bytes; first > last does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t PaletteBytes = 768;

extern std::uint8_t SavedPalette[PaletteBytes];

// The display's 256 entries into buffer.
void ReadPalette(std::uint8_t* buffer);

// Each component c written as (c * scale) / 64; results above 63 are written
// as they are (the display keeps the low 6 bits).
void SetPaletteScaled(const std::uint8_t* palette, std::uint16_t scale, std::uint8_t first, std::uint8_t last);
// Each component c written as the 8-bit sum c + add, held to 63.
void SetPaletteAdded(const std::uint8_t* palette, std::uint16_t add, std::uint8_t first, std::uint8_t last);
// destination = (a * t) / 64 + (b * (64 - t)) / 64 per component, in the
// buffer only.
void BlendPalettes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* destination, std::uint16_t t,
                   std::uint8_t first, std::uint8_t last);

// Black-to-bright gradients on the display, entries base .. base + 127
// (modulo 256).
void RampRed(std::uint8_t base);
void RampWarm(std::uint8_t base);
void RampBlue(std::uint8_t base);
void RampGreen(std::uint8_t base);
