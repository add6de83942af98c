// Writes each built-in file as the seed of the fuzz target that reads it:
// DIR/object/kule.vex, DIR/pcx/font2.pcx, DIR/driver_file/gus.mse and
// DIR/module/module.tmp.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "driver/builtin_data.h"

namespace {

const char* TargetOf(std::string_view file)
{
    if (file == "kule.vex") return "object";
    if (file == "font2.pcx") return "pcx";
    if (file == "gus.mse") return "driver_file";
    // Every other name counts as a module, so a built-in file of a new kind needs its own test
    // above.
    return "module";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    for (const BuiltinFile& file : BuiltinFiles) {
        const std::filesystem::path directory = std::filesystem::path(argv[1]) / TargetOf(file.name);
        // Makes missing parents too, DIR included, and accepts a directory already there, so a
        // second run just overwrites the seeds.
        std::filesystem::create_directories(directory);
        std::ofstream out(directory / file.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes), static_cast<std::streamsize>(file.size));
        // A failed open also leaves the stream in a failed state, so this one test covers both
        // open and write.
        if (!out) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (directory / file.name).c_str());
            return 1;
        }
    }
    return 0;
}
