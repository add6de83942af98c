// The module: the kit's check, libxmp's load and a short mix of the song,
// as the music's start gives it. A bad module is an error code of the
// kit's load, never an end of the program. libxmp is built with the
// fuzzer's coverage (cmake/libxmp_from_debian.cmake), so the inputs that
// pass the kit's check explore its GDM loader and mixer; at the end the
// target says how many inputs did (scripts/fuzz checks that most of the
// corpus does).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/kit.h"
#include "platform/kit/kit_internal.h"
#include "sound/music.h"

namespace {

// About a tenth of a second at the built-in driver's rate.
constexpr int MixFrames = 4096;

unsigned long Inputs = 0;
unsigned long Loaded = 0;  // passed the kit's check: handed to libxmp

void ReportLoads()
{
    std::fprintf(stderr, "module_fuzz: %lu of %lu inputs reached libxmp's load\n", Loaded, Inputs);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartQuietPlatform();
    std::atexit(ReportLoads);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ++Inputs;
    if (CheckGdmFile(data, size) == 0) ++Loaded;
    InputFile file;
    if (!file.Open(WriteScratchFile(data, size))) return 0;
    std::uint16_t loadFlags = 0;
    std::uint8_t header[KitModuleHeaderBytes];
    if (KitLoadModule(file, 0, loadFlags, header) != 0) return 0;
    KitStartOutput(UsedChannels(header), 0);
    KitStartMusic();
    static std::vector<std::int16_t> samples(2 * MixFrames);
    KitMix(samples.data(), MixFrames);
    KitOrder(255);
    KitRow();
    KitStopMusic();
    KitStopOutput();
    KitFreeModule();
    return 0;
}
