// A request to end the run from where it cannot end at once (a frame
// observer, an output that failed): the frame loop's end test takes it as
// it takes a key, the show stops, and the program's end exits with its code.
#pragma once

// The first request's code is kept; later ones change nothing.
void RequestRunEnd(int exitCode);
bool RunEndRequested();
// The code the program exits with where it would exit with code: a
// requested end's code in place of a success, any other code as it is.
int RunExitCode(int code);
