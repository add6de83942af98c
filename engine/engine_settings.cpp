#include "engine/engine_settings.h"

#include <algorithm>

#include "gfx/build_time_values.h"
#include "platform/console.h"
#include "platform/display.h"

float SinTable[SinTableSize];
std::int16_t RecipTable[256];

std::uint16_t MaxFaces;
std::uint16_t MaxPoints;
bool Installed;
bool MemoryCheck;
bool Verbose;
bool ShowNegative;
bool ShowPositive;
std::int16_t DepthNearLimit;
std::int16_t DepthFarLimit;
std::uint8_t SortMethod;
std::int32_t FovScale;
Vector16 ViewOffset;
AngleTriple NormalAngleOffset;
bool UseNormalAngleOffset;
std::int16_t ShadeDivisor;
std::int16_t ShadeOffset;

void InitEngine()
{
    NormalAngleOffset = {0, 0, 0};
    MaxFaces = 0;
    MaxPoints = 0;

    // i * pi in extended precision, divided by 1024, rounded to single: as
    // the build machine evaluated it, so entries 1024 and 2048, residues of
    // about 5e-20, keep their sign on every target.
    std::copy(SineSteps, SineSteps + SinTableSize, SinTable);

    Installed = false;
    ShowNegative = false;
    ShowPositive = true;
    ViewOffset = {0, 0, 0};
    DepthNearLimit = 32000;
    DepthFarLimit = -32000;
    SortMethod = 1;

    SetTextMode();
    ClearText();

    Verbose = false;
    MemoryCheck = true;
    UseNormalAngleOffset = true;

    WriteLine("Vortan PI-mode V3.1415");

    RecipTable[0] = 0;
    for (int i = 1; i < 256; ++i) RecipTable[i] = static_cast<std::int16_t>(4096 / i);

    FovScale = 32;
}
