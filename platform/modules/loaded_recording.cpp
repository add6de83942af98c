// The recording's entry in the program's outputs table and the command
// line's questions about a file: the recorder's module (and with it
// FFmpeg) is loaded when a recording is first asked about.
#include <cstdio>
#include <string>

#include "platform/backend_module.h"
#include "platform/halt.h"
#include "platform/output.h"
#include "platform/recorder.h"

namespace {

struct LoadedRecorder {
    const RecorderModule* module = nullptr;
    std::string whyNot;
};

const LoadedRecorder& Recorder()
{
    static const LoadedRecorder loaded = [] {
        LoadedRecorder r;
        r.module = static_cast<const RecorderModule*>(
            LoadBackendModule("demo_recorder", "DemoRecorderModule", "the recorder", r.whyNot));
        return r;
    }();
    return loaded;
}

bool loadedOnce = false;  // so that a run that records nothing loads nothing at its end

const Output& Loaded()
{
    const LoadedRecorder& r = Recorder();
    loadedOnce = true;
    if (r.module == nullptr) {
        std::fprintf(stderr, "demo: %s\n", r.whyNot.c_str());
        Halt(1);
    }
    return *r.module->output;
}

void StartLoaded(const RunSettings& settings)
{
    const Output& output = Loaded();
    if (output.start != nullptr) output.start(settings);
}

void ShowLoaded(const PresentedFrame& frame)
{
    const Output& output = Loaded();
    if (output.show != nullptr) output.show(frame);
}

void FinishLoaded()
{
    const Output& output = Loaded();
    if (output.finish != nullptr) output.finish();
}

void StopLoaded()
{
    if (!loadedOnce || Recorder().module == nullptr) return;
    const Output& output = *Recorder().module->output;
    if (output.stop != nullptr) output.stop();
}

}  // namespace

extern const Output RecordingOutput{
    .name = "record",
    .role = OutputRole::Recording,
    .start = StartLoaded,
    .show = ShowLoaded,
    .finish = FinishLoaded,
    .stop = StopLoaded,
};

std::string SupportedRecordingFormats()
{
    const LoadedRecorder& r = Recorder();
    loadedOnce = true;
    return r.module != nullptr ? r.module->supportedFormats() : std::string();
}

std::string RecordingRefusal(std::string_view file, std::uint32_t width, std::uint32_t height, bool sizeGiven,
                             Look look)
{
    const LoadedRecorder& r = Recorder();
    loadedOnce = true;
    if (r.module == nullptr) return "cannot record to \"" + std::string(file) + "\": " + r.whyNot;
    return r.module->refusal(file, width, height, sizeGiven, look);
}
