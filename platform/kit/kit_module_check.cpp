// The kit reads GDM modules only. Before libxmp sees a file, its header
// values and the places of its parts are checked, so that a cut or damaged
// file is reported as such instead of being played with holes.
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/kit.h"
#include "platform/kit/kit_internal.h"

namespace {

constexpr std::size_t kGdmIdAt = 0;
constexpr std::size_t kGmfsAt = 71;
constexpr std::size_t kMasterVolumeAt = 113;
constexpr std::size_t kTempoAt = 114;
constexpr std::size_t kBpmAt = 115;
constexpr std::size_t kOrdersAt = 118;
constexpr std::size_t kOrderCountAt = 122;
constexpr std::size_t kPatternsAt = 123;
constexpr std::size_t kPatternCountAt = 127;
constexpr std::size_t kSampleHeadersAt = 128;
constexpr std::size_t kSampleDataAt = 132;
constexpr std::size_t kSampleCountAt = 136;
constexpr std::size_t kSampleHeaderBytes = 62;
// Counted from the start of a sample's own 62-byte header, where the offsets above count from the
// start of the module.
constexpr std::size_t kSampleLengthInHeader = 45;
constexpr std::uint8_t kHighestPan = 16;  // surround
constexpr std::uint8_t kUnusedChannel = 255;
constexpr std::uint8_t kHighestVolume = 64;
constexpr std::uint8_t kLowestBpm = 32;

std::uint32_t Read16(const std::uint8_t* at) { return static_cast<std::uint32_t>(at[0] | (at[1] << 8)); }

// Low half first: the bytes 78 56 34 12 (hex) give 12345678h. Built from single bytes, so the
// address needs no alignment.
std::uint32_t Read32(const std::uint8_t* at)
{
    return Read16(at) | (Read16(at + 2) << 16);
}

// True when [offset, offset + length) lies inside the file.
bool Inside(std::size_t size, std::uint64_t offset, std::uint64_t length)
{
    // The first test keeps size - offset from wrapping, and no sum is formed that could overflow.
    // With size 100 and offset 90, a length of 10 fits and 11 does not; offset 100 passes only
    // with length 0.
    return offset <= size && length <= size - offset;
}

}  // namespace

std::uint16_t CheckGdmFile(const std::uint8_t* bytes, std::size_t size)
{
    // The size test comes first so that memcmp never reads past a shorter buffer, an empty one
    // included.
    if (size < 4 || std::memcmp(bytes + kGdmIdAt, "GDM\xFE", 4) != 0) {
        return KitModuleNotGdm;
    }
    // From here on the fixed header offsets can be read without further size tests.
    if (size < KitModuleHeaderBytes) {
        return KitModuleCorrupt;
    }
    if (std::memcmp(bytes + kGmfsAt, "GMFS", 4) != 0) {
        return KitModuleNotGdm;
    }
    for (int channel = 0; channel < KitChannelTableEntries; ++channel) {
        std::uint8_t pan = bytes[KitChannelTableOffset + channel];
        if (pan > kHighestPan && pan != kUnusedChannel) {
            return KitModuleCorrupt;
        }
    }
    if (bytes[kMasterVolumeAt] > kHighestVolume || bytes[kTempoAt] == 0 || bytes[kBpmAt] < kLowestBpm) {
        return KitModuleCorrupt;
    }

    // The three counts are stored less one: a byte of 0 means 1 entry and 255 means 256, so none
    // of them can be zero.
    std::size_t orders = bytes[kOrderCountAt] + 1u;
    std::size_t patterns = bytes[kPatternCountAt] + 1u;
    std::size_t samples = bytes[kSampleCountAt] + 1u;

    std::uint32_t ordersAt = Read32(bytes + kOrdersAt);
    if (!Inside(size, ordersAt, orders)) {
        return KitModuleCorrupt;
    }
    for (std::size_t i = 0; i < orders; ++i) {
        // Orders name patterns from 0, so with 5 patterns the values 0 to 4 pass and 5 is refused.
        if (bytes[ordersAt + i] >= patterns) {
            return KitModuleCorrupt;
        }
    }

    std::uint64_t patternAt = Read32(bytes + kPatternsAt);
    for (std::size_t p = 0; p < patterns; ++p) {
        // Patterns lie back to back, each led by a 16-bit length that counts its own two bytes.
        // The length must lie inside the file before it is read; one of 50 at offset 1000 puts the
        // next pattern at 1050.
        if (!Inside(size, patternAt, 2)) {
            return KitModuleCorrupt;
        }
        std::uint32_t length = Read16(bytes + patternAt);
        if (length < 2 || !Inside(size, patternAt, length)) {
            return KitModuleCorrupt;
        }
        patternAt += length;
    }

    std::uint32_t headersAt = Read32(bytes + kSampleHeadersAt);
    if (!Inside(size, headersAt, samples * kSampleHeaderBytes)) {
        return KitModuleCorrupt;
    }
    // Sample data is one run, so the lengths are summed and checked once. 256 lengths of 32 bits
    // need up to 40 bits, hence the 64-bit sum.
    std::uint64_t sampleData = 0;
    for (std::size_t s = 0; s < samples; ++s) {
        sampleData += Read32(bytes + headersAt + s * kSampleHeaderBytes + kSampleLengthInHeader);
    }
    if (!Inside(size, Read32(bytes + kSampleDataAt), sampleData)) {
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
    // An offset at or past the end gives length 0, which CheckGdmFile then reports as
    // KitModuleNotGdm.
    const long length = end > static_cast<long>(fileOffset) ? end - static_cast<long>(fileOffset) : 0;
    // Tested before resize, so an oversized file causes no allocation.
    if (length > largestModule) return KitModuleNoMemory;
    bytes.resize(static_cast<std::size_t>(length));
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), handle);
    if (got != bytes.size()) return KitModuleCorrupt;
    const std::uint16_t code = CheckGdmFile(bytes.data(), bytes.size());
    if (code != 0) return code;
    // A passed check guarantees at least KitModuleHeaderBytes bytes to copy; on failure header is
    // left as it was.
    std::memcpy(header, bytes.data(), KitModuleHeaderBytes);
    return 0;
}
