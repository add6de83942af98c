// A build without the window: SDL is never started, so what the rest of the
// platform asks of it is nothing, and the window never opens.
#include "platform/sdl_lifetime.h"
#include "platform/video_driver.h"

const VideoDriver SdlVideo{false, nullptr, nullptr, nullptr, nullptr};

bool StartSdlVideo()
{
    return false;
}

void StopSdlVideo() {}

void KeepSignalsFromSdl() {}

void QuitSdl() {}
