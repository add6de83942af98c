// What the kit's files share: the SDL audio device, the driver file and
// the module check. Only the kits (platform/kit/, and the page's in
// platform/web/, which has the library-free driver file and module check
// but no SDL) include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver_file_format.h"

class InputFile;

// Opens the device paused: signed 16-bit samples, channels 1 or 2, at rate,
// bufferFrames a callback. The callback mixes through KitMix. False with
// the reason.
bool OpenKitDevice(int rate, int channels, int bufferFrames, std::string& reason);
void PauseKitDevice(bool paused);
void CloseKitDevice();
// Keeps the callback out while the main thread changes the player.
void LockKitDevice();
void UnlockKitDevice();

// The song's order position, row and wrap count.
struct KitPosition {
    std::uint8_t order = 0;
    std::uint8_t row = 0;
    std::uint8_t loops = 0;
};
// Where the song is after the last sample mixed.
KitPosition MixedPosition();
// Where the sample that the device plays now is, given the mixed position:
// the device's own reckoning of what it was given but has not yet played.
KitPosition HeardPosition(KitPosition mixed);

// Reads and checks the driver file: 0 with info filled, else
// KitDriverReadFailure or KitForeignDriver.
std::uint16_t ReadKitDriverFile(std::string_view name, std::uint32_t fileOffset, DriverFileInfo& info);
// The explanation that goes with KitNoDevice when the sound device would
// not open for the given reason.
std::string NoDeviceDetail(std::string_view reason);
// The device settings left to detection (FFFFh, 255) take the driver
// file's values.
void TakeDetectedSettings(const DriverFileInfo& info, std::uint16_t& baseAddr, std::uint8_t& irqLine,
                          std::uint8_t& dmaChannel);

// Checks that a GDM file's header values are in range and that its orders,
// patterns and samples lie inside the file, so that what libxmp is given
// is whole: 0, KitModuleCorrupt or KitModuleNotGdm.
std::uint16_t CheckGdmFile(const std::uint8_t* bytes, std::size_t size);
// The module from the open file, fileOffset to its end, read with the C
// library (a read failure is the kit's code, not a runtime error) and
// checked, its first 157 bytes copied to header: 0, KitModuleCorrupt,
// KitModuleNotGdm, or KitModuleNoMemory for a file over 64 MB.
std::uint16_t ReadCheckedModule(InputFile& file, std::uint32_t fileOffset, std::vector<std::uint8_t>& bytes,
                                std::uint8_t* header);
