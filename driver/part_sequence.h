// After the precalculation: the sound card, graphics mode, the font, the
// music, then the effects in their order with their end positions.
#pragma once

void RunPartSequence();
