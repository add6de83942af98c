#include "gfx/pages.h"

#include "gfx/heap_memory.h"

Page* PageA;
Page* PageB;
Page* PageC;
Page* PageD;

std::uint16_t RowOffset[256];

void AllocPage(Page*& page)
{
    // The heap's largest block is 65535 bytes, which costs a whole 64 KB
    // once rounded to its granule; the page uses all 65536.
    page = static_cast<Page*>(TakeHeapMemory(sizeof(Page)));
}

void FreePage(Page*& page)
{
    GiveHeapMemory(page, sizeof(Page));
    page = nullptr;
}

void BuildRowOffsets(std::uint16_t* table, std::uint16_t stride)
{
    for (std::uint32_t i = 0; i < 256; ++i) table[i] = static_cast<std::uint16_t>(i * stride);
}
