// The kit's driver file: read and checked by the kit's start, which answers
// a bad file with an error code, never with an end of the program. The
// virtual clock keeps the kit silent, so no sound device is opened.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t baseAddr = 0xFFFF;
    std::uint8_t irqLine = 0xFF;
    std::uint8_t dmaChannel = 0xFF;
    const std::uint16_t code = KitStart(WriteScratchFile(data, size), 0, 45, 4096, baseAddr, irqLine, dmaChannel);
    if (code == 0) KitRelease();
    return 0;
}
