#include "gfx/pcx.h"

#include "gfx/heap_memory.h"
#include "platform/files.h"

PcxDecoderState PcxDecoder;

namespace {

void PutRun(Page& page, std::uint8_t count, std::uint8_t value)
{
    for (std::uint8_t k = 0; k < count; ++k) page[PcxDecoder.offset++] = value;
}

}  // namespace

void DecodePcxChunk(Page& page, const std::uint8_t* buffer, std::size_t length)
{
    std::size_t i = 0;
    if (PcxDecoder.pending != 0 && i < length) {
        PutRun(page, PcxDecoder.pending, buffer[i++]);
        PcxDecoder.pending = 0;
    }
    while (i < length) {
        const std::uint8_t b = buffer[i++];
        if (b < 192) {
            page[PcxDecoder.offset++] = b;
            continue;
        }
        const auto count = static_cast<std::uint8_t>(b - 192);
        if (i == length) {
            // A count of 0 left here opens no run: the next chunk's first
            // byte is read as a byte of its own.
            PcxDecoder.pending = count;
            return;
        }
        PutRun(page, count, buffer[i++]);
    }
}

void LoadPcx(std::string_view name, Page& page)
{
    if (!FileExists(name)) return;
    PcxDecoder = {};

    InputFile file;
    file.OpenOrHalt(name);
    const std::uint32_t size = file.SizeOrHalt();
    // Anything shorter than header, marker and palette has no pixel bytes;
    // the data end would lie before the header's end.
    if (size < PcxHeaderBytes + PcxTrailerBytes) {
        file.CloseOrHalt();
        return;
    }
    const std::uint32_t dataEnd = size - PcxTrailerBytes;

    auto* buffer = static_cast<std::uint8_t*>(TakeHeapMemory(PcxChunkBytes));
    file.ReadExactOrHalt(buffer, PcxHeaderBytes);
    std::uint32_t position = PcxHeaderBytes;
    for (;;) {
        std::size_t n = file.ReadOrHalt(buffer, PcxChunkBytes);
        position += static_cast<std::uint32_t>(n);
        if (position > dataEnd) {
            n -= position - dataEnd;
            position = dataEnd;
        }
        DecodePcxChunk(page, buffer, n);
        if (n == 0 || file.AtEnd() || position >= dataEnd) break;
    }
    file.CloseOrHalt();
    GiveHeapMemory(buffer, PcxChunkBytes);
}
