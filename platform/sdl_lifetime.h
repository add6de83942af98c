// SDL as a whole, for the parts of the platform that are not one of its
// backends: the signals stay the program's, and SDL is shut down last.
#pragma once

// Asks SDL to install no signal handlers of its own (it would turn Ctrl-C
// into a window close event). Call before SDL starts.
void KeepSignalsFromSdl();
// Shuts down whatever part of SDL was started; nothing if none was.
void QuitSdl();
