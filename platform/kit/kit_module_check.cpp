// The kit reads GDM modules only. Before libxmp sees a file, its header
// values and the places of its parts are checked, so that a cut or damaged
// file is reported as such instead of being played with holes.
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/kit.h"
#include "platform/kit/kit_internal.h"

namespace {

// The header places named here all fall within the first KitModuleHeaderBytes, so one size test
// covers the reads at them.
constexpr std::size_t GdmIdAt = 0;
constexpr std::size_t GmfsAt = 71;
constexpr std::size_t MasterVolumeAt = 113;
constexpr std::size_t TempoAt = 114;
constexpr std::size_t BpmAt = 115;
constexpr std::size_t OrdersAt = 118;
constexpr std::size_t OrderCountAt = 122;
constexpr std::size_t PatternsAt = 123;
constexpr std::size_t PatternCountAt = 127;
constexpr std::size_t SampleHeadersAt = 128;
constexpr std::size_t SampleDataAt = 132;
constexpr std::size_t SampleCountAt = 136;
constexpr std::size_t SampleHeaderBytes = 62;
constexpr std::size_t SampleLengthInHeader = 45;
constexpr std::uint8_t HighestPan = 16;  // surround
constexpr std::uint8_t UnusedChannel = 255;
constexpr std::uint8_t HighestVolume = 64;
constexpr std::uint8_t LowestBpm = 32;

// Built from single bytes, so neither the host's byte order nor alignment matters: 34h 12h gives
// 1234h.
std::uint32_t Read16(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0] | (at[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* at)
{
    return Read16(at) | (Read16(at + 2) << 16);
}

// True when [offset, offset + length) lies inside the file.
bool Inside(std::size_t size, std::uint64_t offset, std::uint64_t length)
{
    // The length is held against what remains after offset; offset + length is not formed, so it
    // cannot wrap. With size 100 and offset 90, length 10 passes and 11 fails.
    return offset <= size && length <= size - offset;
}

}  // namespace

std::uint16_t CheckGdmFile(const std::uint8_t* bytes, std::size_t size)
{
    // The size test keeps memcmp inside the buffer. A file too short for its identification is no
    // GDM; one that has it but lacks the whole header is a corrupt GDM.
    if (size < 4 || std::memcmp(bytes + GdmIdAt, "GDM\xFE", 4) != 0) {
        return KitModuleNotGdm;
    }
    if (size < KitModuleHeaderBytes) {
        return KitModuleCorrupt;
    }
    if (std::memcmp(bytes + GmfsAt, "GMFS", 4) != 0) {
        return KitModuleNotGdm;
    }
    for (int channel = 0; channel < KitChannelTableEntries; ++channel) {
        std::uint8_t pan = bytes[KitChannelTableOffset + channel];
        if (pan > HighestPan && pan != UnusedChannel) {
            return KitModuleCorrupt;
        }
    }
    if (bytes[MasterVolumeAt] > HighestVolume || bytes[TempoAt] == 0 || bytes[BpmAt] < LowestBpm) {
        return KitModuleCorrupt;
    }

    // The count bytes hold one less than the count: 0 means one and 255 means 256, so there is at
    // least one of each.
    std::size_t orders = bytes[OrderCountAt] + 1u;
    std::size_t patterns = bytes[PatternCountAt] + 1u;
    std::size_t samples = bytes[SampleCountAt] + 1u;

    std::uint32_t ordersAt = Read32(bytes + OrdersAt);
    if (!Inside(size, ordersAt, orders)) {
        return KitModuleCorrupt;
    }
    for (std::size_t i = 0; i < orders; ++i) {
        if (bytes[ordersAt + i] >= patterns) {
            return KitModuleCorrupt;
        }
    }

    // Patterns lie back to back, each starting with a 16-bit length that counts its own two bytes.
    // The next is found by adding that length; a length of 0 would leave the walk on the same
    // pattern.
    std::uint64_t patternAt = Read32(bytes + PatternsAt);
    for (std::size_t p = 0; p < patterns; ++p) {
        if (!Inside(size, patternAt, 2)) {
            return KitModuleCorrupt;
        }
        std::uint32_t length = Read16(bytes + patternAt);
        if (length < 2 || !Inside(size, patternAt, length)) {
            return KitModuleCorrupt;
        }
        patternAt += length;
    }

    std::uint32_t headersAt = Read32(bytes + SampleHeadersAt);
    if (!Inside(size, headersAt, samples * SampleHeaderBytes)) {
        return KitModuleCorrupt;
    }
    // Summed in 64 bits, since up to 256 lengths of 32 bits can pass what 32 bits hold. The
    // samples are taken as one run from the start of the sample data.
    std::uint64_t sampleData = 0;
    for (std::size_t s = 0; s < samples; ++s) {
        sampleData += Read32(bytes + headersAt + s * SampleHeaderBytes + SampleLengthInHeader);
    }
    if (!Inside(size, Read32(bytes + SampleDataAt), sampleData)) {
        return KitModuleCorrupt;
    }
    return 0;
}

std::uint16_t ReadCheckedModule(InputFile& file, std::uint32_t fileOffset, std::vector<std::uint8_t>& bytes,
                                std::uint8_t* header)
{
    // Far above any GDM file that a tracker made.
    constexpr long largestModule = 64L << 20;
    std::FILE* handle = file.Handle();
    if (handle == nullptr || std::fseek(handle, 0, SEEK_END) != 0) return KitModuleCorrupt;
    const long end = std::ftell(handle);
    if (end < 0 || std::fseek(handle, static_cast<long>(fileOffset), SEEK_SET) != 0) return KitModuleCorrupt;
    // A start at or past the end gives length 0; nothing is read then, and the check answers
    // KitModuleNotGdm.
    const long length = end > static_cast<long>(fileOffset) ? end - static_cast<long>(fileOffset) : 0;
    if (length > largestModule) return KitModuleNoMemory;
    bytes.resize(static_cast<std::size_t>(length));
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), handle);
    if (got != bytes.size()) return KitModuleCorrupt;
    const std::uint16_t code = CheckGdmFile(bytes.data(), bytes.size());
    if (code != 0) return code;
    // A passed check means at least KitModuleHeaderBytes are there; header needs room for as many
    // and is left untouched on failure.
    std::memcpy(header, bytes.data(), KitModuleHeaderBytes);
    return 0;
}
