// What the kit's files share: the SDL audio device, the driver file and
// the module check. Only the kits (platform/kit/, and the page's in
// platform/web/, which has the library-free driver file and module check
// but no SDL) include this.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_KIT
#error "platform/kit/ is the music kits' own: other code includes platform/kit.h"
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver_file_format.h"
#include "platform/kit/kit_played_place.h"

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
// The song's place at the sample leaving the device now, delaySeconds
// earlier; false when the device has not played since it was opened,
// paused or told to forget.
bool PlayedKitPlace(double delaySeconds, KitPlace& place);
// The song starts again: what was mixed before is not its place. With the
// device locked.
void ForgetPlayedKitPlaces();
// The song's place as last mixed, published by the kit after every mix.
KitPlace PublishedKitPlace();
// The orders of the song playing; 0 when none plays.
int SongOrderCount();

// What KitTakeSettings was handed: no sound device (--audio=none), the
// volume.
struct KitChoices {
    bool silent = false;
    std::uint32_t volume = 100;
    std::int32_t audioDelayMs = 0;
};
const KitChoices& KitSettingsTaken();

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
