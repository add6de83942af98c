// The display without a window (--video=none): frames go only to the
// present observer and the clock.
#include "platform/video_driver.h"

const VideoDriver NoVideo{false, nullptr, nullptr, nullptr, nullptr, nullptr};
