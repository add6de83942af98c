// What the kit's files share: the SDL audio device, the driver file and
// the module check. Only platform/kit*.cpp include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/driver_file_format.h"

// Opens the device paused: signed 16-bit samples, channels 1 or 2, at rate,
// bufferFrames a callback. The callback mixes through KitMix. False with
// the reason.
bool OpenKitDevice(int rate, int channels, int bufferFrames, std::string& reason);
void PauseKitDevice(bool paused);
void CloseKitDevice();
// Keeps the callback out while the main thread changes the player.
void LockKitDevice();
void UnlockKitDevice();

// Reads and checks the driver file: 0 with info filled, else
// KitDriverReadFailure or KitForeignDriver.
std::uint16_t ReadKitDriverFile(std::string_view name, std::uint32_t fileOffset, DriverFileInfo& info);

// Checks that a GDM file's header values are in range and that its orders,
// patterns and samples lie inside the file, so that what libxmp is given
// is whole: 0, KitModuleCorrupt or KitModuleNotGdm.
std::uint16_t CheckGdmFile(const std::uint8_t* bytes, std::size_t size);
