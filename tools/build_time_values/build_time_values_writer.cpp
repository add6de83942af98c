// build_time_values_writer OUT.cpp: writes the source that defines the
// tables of gfx/build_time_values.h, evaluated here with this machine's
// extended precision exactly as the program's formulas evaluate them.
#include <cmath>
#include <cstdio>
#include <string>

#include "gfx/build_time_values.h"
#include "gfx/real_math.h"

namespace {

// Builds the generated source as one string, table by table. The formulas run here, and only their
// results go into the text as literals, so whatever compiles that text evaluates no sine or cosine
// itself.
std::string MakeSource()
{
    std::string out =
        "// Made by tools/build_time_values from the formulas; rebuilt with them.\n"
        "#include \"gfx/build_time_values.h\"\n\n"
        "const std::int8_t FiveCosineRounded[FiveCosineSpan] = {";
    char number[64];
    for (std::uint32_t t = 0; t < FiveCosineSpan; ++t) {
        out += (t % 32 == 0) ? "\n   " : "";
        // The curve starts at 5 for t = 0 and reaches -5 at t = 63, where the angle is Pi. The
        // results stay within -5 to 5 and so fit the std::int8_t elements.
        std::snprintf(number, sizeof number, " %d,", static_cast<int>(Round(5 * std::cos(Pi * t / 63))));
        out += number;
    }
    out += "\n};\n\nconst float SineSteps[SineStepCount] = {";
    for (int i = 0; i < SineStepCount; ++i) {
        out += (i % 4 == 0) ? "\n   " : "";
        // The angle goes up by Pi / 1024 an entry, so i = 512 gives 1. The sine is worked out in
        // long double and narrowed to float once, at the end.
        const float value = static_cast<float>(std::sin(static_cast<long double>(i) * Pi / 1024.0L));
        // Hexadecimal: the float's bits exactly, whatever the compiler that reads it.
        std::snprintf(number, sizeof number, " %af,", static_cast<double>(value));
        out += number;
    }
    out += "\n};\n\nconst long double BreathFactors[BreathFactorCount] = {";
    for (int j = 0; j < BreathFactorCount; ++j) {
        out += (j % 4 == 0) ? "\n   " : "";
        // The sine passes through float before it is widened again, and that loss of precision is
        // part of the result: dropping the cast would change the low digits of the factors. At j =
        // 256 the angle is Pi / 2, the sine 1 and the factor 2.
        const float sine = static_cast<float>(std::sin(static_cast<long double>(2 * j) * Pi / 1024.0L));
        std::snprintf(number, sizeof number, " %LaL,", 1.5L + static_cast<long double>(sine) / 2);
        out += number;
    }
    out += "\n};\n";
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: build_time_values_writer OUT.cpp\n");
        return 2;
    }
    const std::string source = MakeSource();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    // The result is kept rather than acted on at once, so that the file is closed either way.
    // Buffered bytes may fail to reach the disk only in fclose, which is why that is tested too.
    const bool written = std::fwrite(source.data(), 1, source.size(), file) == source.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
