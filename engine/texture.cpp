/*
 * Takes and gives back heap pages through the caller's pointer, nulled on freeing.
 */
#include "engine/texture.h"

#include "gfx/heap_memory.h"

Page* TexPage;

void AllocTexture(Page*& buffer)
{
    buffer = static_cast<Page*>(TakeHeapMemory(sizeof(Page)));
}

void FreeTexture(Page*& buffer)
{
    GiveHeapMemory(buffer, sizeof(Page));
    buffer = nullptr;
}
