// F9: the show paused and resumed. While paused the clock stands and the
// music is held where it is; whoever pauses keeps the window answering.
#pragma once

void PauseShow(bool paused);
