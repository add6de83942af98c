// The terminal video's entry in the program's outputs table: its module
// (and with it libchafa) is loaded when the output starts, and every call
// goes on to the module's own output.
#include <cstdio>
#include <string>

#include "platform/backend_module.h"
#include "platform/halt.h"
#include "platform/output.h"

namespace {

const Output* loaded = nullptr;

void StartLoaded(const RunSettings& settings)
{
    if (loaded == nullptr) {
        std::string whyNot;
        const auto* module = static_cast<const TerminalVideoModule*>(
            LoadBackendModule("demo_term", "DemoTerminalVideoModule", "the terminal video", whyNot));
        if (module == nullptr) {
            std::fprintf(stderr, "demo: %s\n", whyNot.c_str());
            Halt(1);
        }
        loaded = module->output;
    }
    if (loaded->start != nullptr) loaded->start(settings);
}

bool OpenLoaded()
{
    return loaded->open();
}

void ShowLoaded(const PresentedFrame& frame)
{
    if (loaded->show != nullptr) loaded->show(frame);
}

void PumpLoaded()
{
    if (loaded->pump != nullptr) loaded->pump();
}

void CloseLoaded()
{
    if (loaded->close != nullptr) loaded->close();
}

void StopLoaded()
{
    if (loaded != nullptr && loaded->stop != nullptr) loaded->stop();
}

std::uint64_t FramesDrawnLoaded()
{
    return loaded != nullptr && loaded->framesDrawn != nullptr ? loaded->framesDrawn() : 0;
}

}  // namespace

extern const Output TerminalOutput{
    .name = "term",
    .start = StartLoaded,
    .open = OpenLoaded,
    .show = ShowLoaded,
    .pump = PumpLoaded,
    .close = CloseLoaded,
    .stop = StopLoaded,
    .framesDrawn = FramesDrawnLoaded,
};
