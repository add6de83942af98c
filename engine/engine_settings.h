// The engine's tables and settings, which exist from program start.
#pragma once

#include <cstdint>

// SinTable[i] = sin(i * pi / 1024), i = 0 .. 2048 (2048 steps to a turn).
constexpr int SinTableSize = 2049;
extern float SinTable[SinTableSize];
// RecipTable[i] = 4096 div i for i = 1 .. 255; entry 0 is 0.
extern std::int16_t RecipTable[256];

struct Vector16 {
    std::int16_t x, y, z;
};
struct AngleTriple {
    std::uint16_t x, y, z;
};

extern std::uint16_t MaxFaces;
extern std::uint16_t MaxPoints;
extern bool Installed;
extern bool MemoryCheck;
extern bool Verbose;
extern bool ShowNegative;
extern bool ShowPositive;
extern std::int16_t DepthNearLimit;
extern std::int16_t DepthFarLimit;
extern std::uint8_t SortMethod;
extern std::int32_t FovScale;
extern Vector16 ViewOffset;
extern AngleTriple NormalAngleOffset;
extern bool UseNormalAngleOffset;
extern std::int16_t ShadeDivisor;
extern std::int16_t ShadeOffset;

// Fills the tables, sets the defaults, switches to text mode and writes the
// banner. Runs once at program start.
void InitEngine();
