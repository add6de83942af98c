// Writes each built-in file as the seed of the fuzz target that reads it:
// DIR/object/kule.vex, DIR/pcx/font2.pcx, DIR/driver_file/gus.mse and
// DIR/module/module.tmp, and beside the song small modules for each effect
// (module_seeds.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "driver/builtin_data.h"
#include "fuzz/module_seeds.h"

namespace {

bool WriteSeed(const std::filesystem::path& path, const void* bytes, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    if (!out) std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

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
    const std::filesystem::path root(argv[1]);
    for (const BuiltinFile& file : BuiltinFiles) {
        const std::filesystem::path directory = root / TargetOf(file.name);
        std::filesystem::create_directories(directory);
        if (!WriteSeed(directory / file.name, file.bytes, file.size)) return 1;
    }
    for (const auto& [name, bytes] : ModuleSeeds()) {
        if (!WriteSeed(root / "module" / name, bytes.data(), bytes.size())) return 1;
    }
    return 0;
}
