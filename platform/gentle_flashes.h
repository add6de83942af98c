// The gentle mode (--gentle): the effects' beat flashes softened for viewers
// who are sensitive to flashing light. The frame shown keeps its pictures and
// timing, but its mean luminance never moves by more than a tenth of full
// scale within a twentieth of a second, up or down.
#pragma once

#include <cstdint>

constexpr double GentleLuminanceStep = 0.10;  // of full scale
constexpr double GentleWindowSeconds = 0.05;

// Mean relative luminance (0 black .. 1 white) of a 320 x 200 frame shown
// through colours, 256 entries of 0x00RRGGBB in sRGB: each pixel decoded to
// linear light and weighted as Rec. 709 (and WCAG) weigh red, green, blue.
double MeanLuminance(const std::uint8_t* screen, const std::uint32_t* colours);

// What the last frame shown was: its mean luminance and the time it was shown.
struct FlashLimit {
    bool started = false;
    double luminance = 0;
    double seconds = 0;
};

// Makes colours (the frame's palette as it would be shown) such that the
// frame's mean luminance stays within reach of the last frame shown at the
// time given: darker towards black, or lighter towards white, where the
// frame would otherwise flash. Colours within reach are left as they are.
void LimitFlash(FlashLimit& limit, const std::uint8_t* screen, std::uint32_t* colours, double seconds);
