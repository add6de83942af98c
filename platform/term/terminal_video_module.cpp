// The terminal video as a module (platform/backend_module.h).
#include "platform/backend_module.h"
#include "platform/output.h"

extern const Output TerminalOutput;

extern "C" __attribute__((visibility("default"))) const void* DemoTerminalVideoModule()
{
    static const TerminalVideoModule Module{&TerminalOutput};
    return &Module;
}
