#include "parts/ring_wave.h"

#include <cmath>
#include <cstring>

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

// The wave of every shape that the two parts ask for (a 0 .. 12, b 0 .. 8),
// each made once by the formula on its first use: the frames change shape
// slowly, and a shape's 256 entries are always the same bytes.
constexpr std::int32_t ShapesOfA = 13, ShapesOfB = 9;

struct WaveShapes {
    bool made[ShapesOfA][ShapesOfB];
    std::int8_t wave[ShapesOfA][ShapesOfB][256];
};

void MakeRingWave(std::int32_t a, std::int32_t b, std::int8_t* wave)
{
    const WaveSines& s = Sines();
    for (int k = 0; k < 256; ++k) {
        const long double v = -std::fabs(a * s.cos64[k] + 3) - std::fabs(b * s.sin32[k]) - std::fabs(2 * s.sin16[k]);
        wave[k] = static_cast<std::int8_t>(static_cast<std::uint8_t>(Round(v)));
    }
}

}  // namespace

void BuildRingWave(std::int32_t a, std::int32_t b)
{
    if (a < 0 || a >= ShapesOfA || b < 0 || b >= ShapesOfB) {
        MakeRingWave(a, b, WaveTable);
        return;
    }
    static WaveShapes shapes{};
    std::int8_t* wave = shapes.wave[a][b];
    if (!shapes.made[a][b]) {
        MakeRingWave(a, b, wave);
        shapes.made[a][b] = true;
    }
    std::memcpy(WaveTable, wave, 256);
}
