// A build without the recorder: every file is refused, so a recording never
// starts.
#include "platform/recorder.h"

std::string SupportedRecordingFormats()
{
    return {};
}

std::string RecordingRefusal(std::string_view file)
{
    return "cannot record to \"" + std::string(file) + "\": this build has no recorder";
}

void StartRecording(const RecordingSettings&) {}

void FinishRecording() {}
