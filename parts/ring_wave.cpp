#include "parts/ring_wave.h"

#include <cmath>

#include "gfx/real_math.h"
#include "parts/run_data.h"

namespace {

// The three sines at every k, made once by the very expressions of the
// formula: the same extended-precision values that evaluating them per
// frame gives, without 768 calls a frame.
struct WaveSines {
    long double cos64[256];
    long double sin32[256];
    long double sin16[256];
};

const WaveSines& Sines()
{
    static const WaveSines sines = [] {
        WaveSines s{};
        for (int k = 0; k < 256; ++k) {
            s.cos64[k] = std::cos(Pi * k / 64);
            s.sin32[k] = std::sin(Pi * k / 32);
            s.sin16[k] = std::sin(Pi * k / 16);
        }
        return s;
    }();
    return sines;
}

}  // namespace

void BuildRingWave(std::int32_t a, std::int32_t b)
{
    const WaveSines& s = Sines();
    for (int k = 0; k < 256; ++k) {
        const long double v = -std::fabs(a * s.cos64[k] + 3) - std::fabs(b * s.sin32[k]) - std::fabs(2 * s.sin16[k]);
        WaveTable[k] = static_cast<std::int8_t>(static_cast<std::uint8_t>(Round(v)));
    }
}
