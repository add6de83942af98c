// Choosing the sound card and starting the music kit.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

extern ShortString DriverFile;
extern std::uint16_t BaseAddr;
extern std::uint8_t IrqLine;
extern std::uint8_t DmaChannel;
extern bool NoSound;
extern std::uint16_t LoadFlags;

void SoundSetup();
ShortString CardMenu();
std::uint16_t BaseMenu();
std::uint8_t IrqMenu();
std::uint8_t DmaMenu();
[[noreturn]] void SoundFatal(std::string_view message);
// The message for an error code of KitStart; empty for the codes that go
// on as a start.
std::string_view KitStartMessage(std::uint16_t code);
