// The music kit's driver file, "gus.mse": a small file of this program's own
// that names the sound device and the settings the kit opens it with.
// tools/driver_file writes it at build time from assets/gus_driver.txt;
// KitStart reads it and refuses a file whose identification string differs.
//
// Layout, little-endian, DriverFileSize bytes:
//
//   offset size
//      0    16  DriverFileId: "DEMO-KIT-DRIVER" and the byte 1Ah
//     16     2  format version, DriverFileVersion
//     18    32  device name, ASCII, padded with zero bytes; the last byte is 0
//     50     4  mixing rate in Hz to ask the output device for
//     54     4  mixing rate to ask for when the device refuses the first
//     58     2  output buffer length in sample frames
//     60     1  output channels (1 mono, 2 stereo)
//     61     1  voices the device mixes at most
//     62     2  base I/O address reported back when it was left to detection
//     64     1  IRQ reported back when it was left to detection
//     65     1  DMA channel reported back when it was left to detection
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::string_view DriverFileId{"DEMO-KIT-DRIVER\x1a", 16};
constexpr std::uint16_t DriverFileVersion = 1;
constexpr std::size_t DriverNameSize = 32;
constexpr std::size_t DriverFileSize = 66;

struct DriverFileInfo {
    std::string deviceName;  // at most DriverNameSize - 1 characters are kept
    std::uint32_t mixingRate = 0;
    std::uint32_t fallbackRate = 0;
    std::uint16_t bufferFrames = 0;
    std::uint8_t channels = 0;
    std::uint8_t voices = 0;
    std::uint16_t baseAddress = 0;
    std::uint8_t irq = 0;
    std::uint8_t dma = 0;
};

enum class DriverFileCheck {
    Valid,
    WrongIdentification,  // not a driver file of this program (or empty)
    Truncated,  // the identification is there, the rest is not
    UnknownVersion,
};

namespace driver_file_detail {

constexpr std::size_t VersionAt = 16;
constexpr std::size_t NameAt = 18;
constexpr std::size_t MixingRateAt = 50;
constexpr std::size_t FallbackRateAt = 54;
constexpr std::size_t BufferFramesAt = 58;
constexpr std::size_t ChannelsAt = 60;
constexpr std::size_t VoicesAt = 61;
constexpr std::size_t BaseAddressAt = 62;
constexpr std::size_t IrqAt = 64;
constexpr std::size_t DmaAt = 65;

inline void Put(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t Get(const std::uint8_t* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

}  // namespace driver_file_detail

inline std::array<std::uint8_t, DriverFileSize> EncodeDriverFile(const DriverFileInfo& info)
{
    using namespace driver_file_detail;
    std::array<std::uint8_t, DriverFileSize> out{};
    for (std::size_t i = 0; i < DriverFileId.size(); ++i) out[i] = static_cast<std::uint8_t>(DriverFileId[i]);
    Put(&out[VersionAt], DriverFileVersion, 2);
    for (std::size_t i = 0; i < info.deviceName.size() && i < DriverNameSize - 1; ++i) {
        out[NameAt + i] = static_cast<std::uint8_t>(info.deviceName[i]);
    }
    Put(&out[MixingRateAt], info.mixingRate, 4);
    Put(&out[FallbackRateAt], info.fallbackRate, 4);
    Put(&out[BufferFramesAt], info.bufferFrames, 2);
    out[ChannelsAt] = info.channels;
    out[VoicesAt] = info.voices;
    Put(&out[BaseAddressAt], info.baseAddress, 2);
    out[IrqAt] = info.irq;
    out[DmaAt] = info.dma;
    return out;
}

// Reads the file's bytes into info; info is filled only when Valid.
inline DriverFileCheck DecodeDriverFile(const std::uint8_t* bytes, std::size_t size, DriverFileInfo& info)
{
    using namespace driver_file_detail;
    if (size < DriverFileId.size()) return DriverFileCheck::WrongIdentification;
    for (std::size_t i = 0; i < DriverFileId.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(DriverFileId[i])) return DriverFileCheck::WrongIdentification;
    }
    if (size < DriverFileSize) return DriverFileCheck::Truncated;
    if (Get(&bytes[VersionAt], 2) != DriverFileVersion) return DriverFileCheck::UnknownVersion;
    std::size_t nameLength = 0;
    while (nameLength < DriverNameSize - 1 && bytes[NameAt + nameLength] != 0) ++nameLength;
    info.deviceName.assign(reinterpret_cast<const char*>(&bytes[NameAt]), nameLength);
    info.mixingRate = Get(&bytes[MixingRateAt], 4);
    info.fallbackRate = Get(&bytes[FallbackRateAt], 4);
    info.bufferFrames = static_cast<std::uint16_t>(Get(&bytes[BufferFramesAt], 2));
    info.channels = bytes[ChannelsAt];
    info.voices = bytes[VoicesAt];
    info.baseAddress = static_cast<std::uint16_t>(Get(&bytes[BaseAddressAt], 2));
    info.irq = bytes[IrqAt];
    info.dma = bytes[DmaAt];
    return DriverFileCheck::Valid;
}
