// A build without the terminal video: it is never chosen, and draws nothing.
#include "platform/terminal_video.h"
#include "platform/video_driver.h"

const VideoDriver TerminalVideo{false, nullptr, nullptr, nullptr, nullptr};

std::uint64_t TerminalFramesDrawn()
{
    return 0;
}
