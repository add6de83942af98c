// The libraries under the backends as a whole, for the parts of the
// platform that are none of them: the signals stay the program's, and the
// libraries are shut down last.
#pragma once

// Asks the libraries to install no signal handlers of their own (SDL would
// turn Ctrl-C into a window close event). Call before any of them starts.
void KeepSignalsFromLibraries();
// Shuts down whatever the backends left started of their libraries; nothing
// if none was.
void QuitLibraries();
// Where a window system is there, shows text in a message box and waits
// until it is closed; nothing where none is.
void ShowDesktopMessage(const char* text);
