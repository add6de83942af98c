/*
 * Turns a music row into a distance e from its accent row, then into a flash of 63 - 4e, never
 * below 0.
 */
#include "parts/beat_flash.h"

std::uint16_t BeatFlashAdd(std::uint8_t row)
{
    const int r = row;
    int e = r;
    if (r < 16) {
        e = (r + 28) % 32;
    } else if (r > 16 && r < 32) {
        e = (r - 16) % 32;
    } else if (r > 32 && r < 48) {
        e = (r - 8) % 32;
    } else if (r > 52) {
        e = (r - 20) % 32;
    }
    // Row 7 gives e = 3 and a flash of 51; from e = 16 on the result is 0.
    const int add = 63 - 4 * e;
    return static_cast<std::uint16_t>(add > 0 ? add : 0);
}
