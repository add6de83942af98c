// A page records no video: --record is refused before anything starts, in
// the words of the native refusals, and the page's outputs table has no
// recording.
#include "platform/recorder.h"

std::string RecordingRefusal(std::string_view file, std::uint32_t, std::uint32_t, bool, Look)
{
    return "cannot record to \"" + std::string(file) + "\": a page records no video; the demo on Linux does";
}
