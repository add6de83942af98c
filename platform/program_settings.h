// The settings that the command line gives to the whole program. The
// driver's option loop writes them; the sound set-up and every reader of a
// temporary file read them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/short_string.h"

// Directory of the temporary files, ending with the path separator; every
// temporary file is TempDir followed directly by its name.
extern ShortString TempDir;
// False when the user asked to choose base address, IRQ and DMA by hand.
extern bool AutoDetect;
// --card=N: the answer to the sound card menu, and auto-detect for the
// menus after it; none: the menus ask.
extern std::optional<std::uint8_t> CardChoice;
