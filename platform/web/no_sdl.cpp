// The page has no SDL: what the rest of the platform asks of it is nothing.
#include "platform/sdl_lifetime.h"

void KeepSignalsFromSdl() {}

void QuitSdl() {}
