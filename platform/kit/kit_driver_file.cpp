// Reading the kit's driver file, and the device settings and the no-device
// message that both kits give from it, and the run's choices they share. The file is read with the C library directly:
// a file that cannot be read is the kit's error code, not a runtime error
// (only a name that holds no regular file is, as for every file opened).
#include <cstdio>

#include "platform/files.h"
#include "platform/kit.h"
#include "platform/kit/kit_internal.h"
#include "platform/settings.h"

namespace {

constexpr std::uint32_t LowestRate = 8000;
constexpr std::uint32_t HighestRate = 96000;

bool RateUsable(std::uint32_t rate)
{
    return rate >= LowestRate && rate <= HighestRate;
}

}  // namespace

std::uint16_t ReadKitDriverFile(std::string_view name, std::uint32_t fileOffset, DriverFileInfo& info)
{
    if (name.empty()) {
        return KitDriverReadFailure;
    }
    InputFile file;
    if (!file.Open(ResolveFileName(name))) {
        return KitDriverReadFailure;
    }
    std::uint8_t bytes[DriverFileSize] = {};
    std::FILE* handle = file.Handle();
    if (std::fseek(handle, static_cast<long>(fileOffset), SEEK_SET) != 0) {
        return KitDriverReadFailure;
    }
    std::size_t got = std::fread(bytes, 1, sizeof bytes, handle);
    if (std::ferror(handle)) {
        return KitDriverReadFailure;
    }
    switch (DecodeDriverFile(bytes, got, info)) {
    case DriverFileCheck::Valid:
        break;
    case DriverFileCheck::Truncated:
        return KitDriverReadFailure;
    case DriverFileCheck::WrongIdentification:
    case DriverFileCheck::UnknownVersion:
        return KitForeignDriver;
    }
    // Values no device of this kit could be opened with make it a driver
    // of some other kind.
    bool channelsUsable = info.channels == 1 || info.channels == 2;
    bool fallbackUsable = info.fallbackRate == 0 || RateUsable(info.fallbackRate);
    if (!RateUsable(info.mixingRate) || !fallbackUsable || !channelsUsable) {
        return KitForeignDriver;
    }
    return 0;
}

std::string NoDeviceDetail(std::string_view reason)
{
    std::string detail = "No sound device could be opened: ";
    detail += reason;
    detail += "\nStart the demo with --audio=none to watch it without sound.";
    return detail;
}

void TakeDetectedSettings(const DriverFileInfo& info, std::uint16_t& baseAddr, std::uint8_t& irqLine,
                          std::uint8_t& dmaChannel)
{
    if (baseAddr == 0xFFFF) baseAddr = info.baseAddress;
    if (irqLine == 0xFF) irqLine = info.irq;
    if (dmaChannel == 0xFF) dmaChannel = info.dma;
}

namespace {

KitChoices& Choices()
{
    static KitChoices choices;
    return choices;
}

}  // namespace

void KitTakeSettings(const RunSettings& settings)
{
    Choices() = {settings.audio == AudioBackend::None, settings.volume, settings.audioDelayMs};
}

const KitChoices& KitSettingsTaken()
{
    return Choices();
}
