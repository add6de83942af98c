// A build without the recorder: every file is refused, so a recording never
// starts.
#include "platform/output.h"
#include "platform/recorder.h"

extern const Output RecordingOutput{.name = "record", .role = OutputRole::Recording};

std::string SupportedRecordingFormats()
{
    return {};
}

std::string RecordingRefusal(std::string_view file, std::uint32_t, std::uint32_t, bool, Look)
{
    return "cannot record to \"" + std::string(file) + "\": this build has no recorder";
}

void StartRecording(const RecordingSettings&) {}

void RecordFrame(const PresentedFrame&) {}

void FinishRecording() {}
