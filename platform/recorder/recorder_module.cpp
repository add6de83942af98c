// The recording as a module (platform/backend_module.h).
#include "platform/backend_module.h"
#include "platform/output.h"
#include "platform/recorder.h"

extern const Output RecordingOutput;

extern "C" __attribute__((visibility("default"))) const void* DemoRecorderModule()
{
    // The object is static, so the pointer handed out stays valid after the call returns.
    static const RecorderModule Module{&RecordingOutput, SupportedRecordingFormats, RecordingRefusal};
    return &Module;
}
