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
// The console mirror writes ANSI control to this terminal (-1: to none);
// its state is reset on restore.
void NoteTerminalOutput(int fd);
// The terminal video's alternate screen is shown: until it is left, the
// restore first calls stopOutput (async-signal-safe; it ends the drawing
// thread's writes) and then leaves it, with the cursor shown again.
void NoteAlternateScreen(void (*stopOutput)());
// Leaves the alternate screen unless a restore has already left it.
void LeaveAlternateScreen();
