// The PCX loader: the run-length coded pixel bytes of a ZSoft PCX file,
// decoded as one stream into a page from offset 0 upwards (header, palette
// marker and palette are skipped), read in chunks of 10000 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gfx/page.h"

constexpr std::size_t PcxHeaderBytes = 128;
constexpr std::size_t PcxChunkBytes = 10000;
// Marker byte and 768-byte palette behind the pixel bytes.
constexpr std::size_t PcxTrailerBytes = 769;

// The decoder's state between chunks: where the next byte goes (wrapping
// at 65536 inside the page) and the count of a run whose value byte is in
// the next chunk (0 when no run is open).
struct PcxDecoderState {
    std::uint16_t offset = 0;
    std::uint8_t pending = 0;
};
extern PcxDecoderState PcxDecoder;

// A missing file or an empty name leaves the page as it was, silently. A
// file too short to hold any pixel bytes (under 897 bytes) decodes nothing.
// Read errors after the existence test end the program as runtime errors.
void LoadPcx(std::string_view name, Page& page);

// Decodes one chunk into page, carrying a run split at its end over to the
// next call.
void DecodePcxChunk(Page& page, const std::uint8_t* buffer, std::size_t length);
