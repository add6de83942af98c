// A build without the window: the entry "sdl" of the outputs table is never
// ready (as with no display), and there is no library to keep signals from
// or to shut down.
#include "platform/backend_libraries.h"
#include "platform/output.h"

extern const Output WindowOutput{.name = "sdl", .role = OutputRole::Video, .ready = [] { return false; }};

void KeepSignalsFromLibraries() {}

void QuitLibraries() {}

void ShowDesktopMessage(const char*) {}
