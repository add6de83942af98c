// The first effect: the title in soft blue glowing letters, floating on a
// slow loop and shaking, with the two title lines trading places on the
// music from its second order on.
#pragma once

#include <cstdint>

void GlowingTitle(std::int16_t endPosition);

// One frame into PageC and the Screen, from Ticks and the music position.
void GlowingTitleFrame();

// The shaken copy: Screen[o] = PageC[o + m] for o from 63999 - m down to 1.
void CopyShifted(const std::uint8_t* page, std::uint8_t* screen, std::uint16_t m);
