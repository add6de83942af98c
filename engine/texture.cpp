#include "engine/texture.h"

#include "engine/engine_heap.h"

Page* TexPage;

void AllocTexture(Page*& buffer)
{
    buffer = static_cast<Page*>(TakeHeap(sizeof(Page)));
}

void FreeTexture(Page*& buffer)
{
    GiveHeap(buffer, sizeof(Page));
    buffer = nullptr;
}
