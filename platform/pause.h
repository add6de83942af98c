// F9: the show paused and resumed. While paused the clock stands and the
// music is held where it is; whoever pauses keeps the window answering.
#pragma once

void PauseShow(bool paused);
bool ShowPaused();

// What a pause's wait does next, asked between its waits: stay, let one
// frame through and pause again ("."; the standing clock has then moved
// on one frame), or end the pause for a move to another effect.
enum class PausedTurn { Wait, Step, Leave };
PausedTurn NextPausedTurn();
