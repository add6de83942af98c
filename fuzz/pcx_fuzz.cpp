// The PCX loader: any file, decoded into a page as the font image is. The
// loader has no end of its own for a file's bytes (a file too short for
// pixel bytes decodes nothing), so every input must come back normally.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "gfx/page.h"
#include "gfx/pcx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartQuietPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<Page> page = std::make_unique<Page>();
    LoadPcx(WriteScratchFile(data, size), *page);
    return 0;
}
