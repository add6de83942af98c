// The page's libraries install no signal handlers and need no shutting down.
#include "platform/backend_libraries.h"

void KeepSignalsFromLibraries() {}

void QuitLibraries() {}

void ShowDesktopMessage(const char*) {}
