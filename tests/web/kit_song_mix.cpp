// The native half of the browser tests' comparison of the two kits: the
// built-in song mixed by the kit from the built-in driver file, written as
// raw signed 16-bit stereo, with the frame where it wrapped and, a line
// each, the frames where its rows start ("row FRAME ORDER ROW").
//   kit_song_mix RATE SECONDS_AFTER_WRAP OUT [--volume=N ...]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/builtin_data.h"
#include "driver/long_options.h"
#include "platform/kit.h"
#include "platform/platform_start.h"

namespace {

// A song that has not wrapped after ten minutes has no wrap to compare.
constexpr int LongestMinutes = 10;

bool WriteFile(const std::filesystem::path& path, const void* bytes, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: kit_song_mix RATE SECONDS_AFTER_WRAP OUT [--volume=N ...]\n");
        return 2;
    }
    const int rate = std::atoi(argv[1]);
    const double after = std::atof(argv[2]);
    std::vector<char*> args = {argv[0], const_cast<char*>("--video=none"), const_cast<char*>("--audio=none")};
    args.insert(args.end(), argv + 4, argv + argc);
    const RunSettings options = ParseLongOptions(static_cast<int>(args.size()), args.data());
    if (!options.error.empty() || rate <= 0 || after < 0) {
        std::fprintf(stderr, "kit_song_mix: %s\n",
                     options.error.empty() ? "bad rate or seconds" : options.error.c_str());
        return 2;
    }
    StartPlatform(options);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kit_song_mix_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const BuiltinFile& file : BuiltinFiles) {
        if (!WriteFile(dir / file.name, file.bytes, file.size)) {
            std::fprintf(stderr, "kit_song_mix: cannot write %s\n", (dir / file.name).c_str());
            return 1;
        }
    }
    const KitSongMix mix = MixSongThroughKit((dir / "gus.mse").string(), (dir / "module.tmp").string(), rate,
                                             static_cast<std::uint64_t>(after * rate),
                                             static_cast<std::uint64_t>(LongestMinutes) * 60 * rate);
    std::filesystem::remove_all(dir);
    if (mix.samples.empty()) {
        std::fprintf(stderr, "kit_song_mix: the kit refused the built-in files\n");
        return 1;
    }
    if (!WriteFile(argv[3], mix.samples.data(), mix.samples.size() * sizeof(std::int16_t))) {
        std::fprintf(stderr, "kit_song_mix: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("frames %zu wrap %llu\n", mix.samples.size() / 2, static_cast<unsigned long long>(mix.wrapFrame));
    for (const KitSongRow& row : mix.rowStarts) {
        std::printf("row %llu %d %d\n", static_cast<unsigned long long>(row.frame), row.order, row.row);
    }
    return 0;
}
