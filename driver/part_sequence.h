// After the precalculation: the sound card, graphics mode, the font, the
// music, then the effects in their order with their end positions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

void RunPartSequence();

// The nine effects as --part names them: the names of the --stats report
// with dashes for spaces, or their numbers 1 to 9. The index 0 .. 8, or
// nothing for a name of none of them.
std::optional<std::size_t> EffectIndex(std::string_view name);
// "glowing-title, logo-zoom, ..." for the message about a wrong name.
std::string EffectNames();
