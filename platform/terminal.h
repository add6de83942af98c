// The terminal that started the program: raw key input and its restore.
// Only platform/*.cpp use it.
#pragma once

// Standard input, when it is a terminal, gives keys one by one, unechoed;
// Ctrl-C stays a signal. Does nothing for a pipe or file.
void EnterRawInput();
// Puts back the terminal's settings and ANSI state as they were found.
// Safe to call any number of times.
void RestoreTerminal();
// SIGINT, SIGTERM and SIGHUP restore the terminal and exit with 128 + the
// signal's number; a normal exit restores it too.
void InstallTerminalGuards();
// While on, SIGINT does not end the program but is noted for
// TakeInterrupt, so that a recording can end as on a key, its file whole.
void CatchInterrupts(bool on);
// True once for each SIGINT caught since the last call.
bool TakeInterrupt();
// The console mirror writes ANSI control to this terminal (-1: to none);
// its state is reset on restore.
void NoteTerminalOutput(int fd);
