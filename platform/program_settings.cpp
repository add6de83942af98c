/*
 * Defines the program-wide settings; until written, auto-detection is on and no card chosen.
 */
#include "platform/program_settings.h"

ShortString TempDir;
bool AutoDetect = true;
std::optional<std::uint8_t> CardChoice;
