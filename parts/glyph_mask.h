// The font image turned into a soft mask, which the voxel landscape and the
// twisting tube draw their names with and the breathing tube inherits.
#pragma once

#include "gfx/page.h"

// Every non-zero byte at offsets 1 .. 64000 becomes 127, then the 8-sample
// blur.
void MakeGlyphMask(Page& page);
