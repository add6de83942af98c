// The backends that only one output needs, the terminal video (libchafa)
// and the recording (FFmpeg), are modules beside the program, loaded when
// their output is first used: a run that draws in a window or shows nothing
// does not load their libraries. Each module has one entry function that
// gives its entry points. Only platform/ uses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/crt_monitor.h"

struct Output;

// What the terminal video's module gives (entry DemoTerminalVideoModule).
struct TerminalVideoModule {
    const Output* output;
};

// What the recording's module gives (entry DemoRecorderModule): the
// recording's output and what the command line asks before it starts.
struct RecorderModule {
    const Output* output;
    std::string (*supportedFormats)();
    std::string (*refusal)(std::string_view file, std::uint32_t width, std::uint32_t height, bool sizeGiven, Look look);
};

// The module file NAME.so from lib/demo beside the program's folder (bin/
// when installed, the build tree's folder of the program otherwise),
// loaded once, and what its function ENTRY returns; nullptr when it cannot
// be loaded, with why in one line ("cannot load the recorder: ...").
const void* LoadBackendModule(const char* name, const char* entry, const char* what, std::string& whyNot);

// The folder the modules are looked for in, with a trailing slash.
std::string BackendModuleFolder();
