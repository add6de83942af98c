// The recording as one of the show's outputs: started with the platform, it
// takes every presented frame and completes its file when the show is over.
#include "platform/output.h"
#include "platform/recorder.h"
#include "platform/settings.h"

namespace {

void StartRecordingOutput(const RunSettings& settings)
{
    StartRecording({settings.recordFile, settings.recordWidth, settings.recordHeight, settings.framesPerSecond,
                    settings.recordSizeGiven, settings.look});
}

}  // namespace

extern const Output RecordingOutput{
    .name = "record",
    .role = OutputRole::Recording,
    .start = StartRecordingOutput,
    .show = RecordFrame,
    .finish = FinishRecording,
};
