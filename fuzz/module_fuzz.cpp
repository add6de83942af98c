// The module: the kit's check, libxmp's load and a short mix of the song,
// as the music's start gives it. A bad module is an error code of the
// kit's load, never an end of the program.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/kit.h"
#include "sound/music.h"

namespace {

// About a tenth of a second at the built-in driver's rate.
constexpr int MixFrames = 4096;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
