// Texture buffers: 65536-byte pages of 256 rows of 256 bytes.
#pragma once

#include "gfx/page.h"

// The program's one texture buffer.
extern Page* TexPage;

void AllocTexture(Page*& buffer);
void FreeTexture(Page*& buffer);
