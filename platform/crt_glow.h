// The glow of a monitor's bright areas: light scattered in the glass around
// what is bright, and only that. Made at a quarter of the resolution,
// blurred and brought back, from the frame's light in linear components.
#pragma once

#include <cstdint>
#include <vector>

class CrtGlow {
public:
    // light holds 320 x 200 pixels of three linear components, 1.0 being
    // 1 << 20; the glow is added to it. Components at or below the threshold
    // add nothing.
    void AddTo(std::uint32_t* light);

private:
    std::vector<std::uint32_t> small_, blurred_, wide_;
};
