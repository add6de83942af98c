// The flash that three effects add to their palette on the music's accent
// rows: 63 on rows 4 and 40, 59 on rows 17 and 53, each fading by 4 a row,
// and nothing on rows 16, 32 and 48 to 52.
#pragma once

#include <cstdint>

std::uint16_t BeatFlashAdd(std::uint8_t row);
