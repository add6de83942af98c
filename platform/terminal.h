// The terminal that started the program: raw key input and its restore.
// Only platform/*.cpp use it.
#pragma once

#include <csignal>

// Standard input, when it is a terminal, gives keys one by one, unechoed;
// Ctrl-C stays a signal. Does nothing for a pipe or file.
void EnterRawInput();
// Puts back the terminal's settings and ANSI state as they were found. Safe
// to call any number of times.
void RestoreTerminal();
// Every signal whose default would end the program, apart from the faults
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS), restores the
// terminal, removes the run's files and exits with 128 + the signal's
// number; a normal exit restores it too. SIGXFSZ is ignored, so that a
// write past the file size limit fails with EFBIG and the run ends on its
// own message. A stop (SIGTSTP) restores the terminal first, and a continue
// (SIGCONT) takes raw input back and has the console drawn again. The
// writes of a restore on a signal give up after a short while, so that a
// terminal that does not read (Ctrl-S, a stalled link) cannot hold the
// program.
void InstallTerminalGuards();
// The ending signals above: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE,
// SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
// SIGSTKFLT and the real-time signals.
sigset_t EndingSignalSet();
// While on, SIGINT does not end the program but is noted for
// TakeInterrupt, so that a recording can end as on a key, its file whole.
void CatchInterrupts(bool on);
// True once for each SIGINT caught since the last call.
bool TakeInterrupt();
// The console mirror writes ANSI control to this terminal (-1: to none);
// its state is reset on restore.
void NoteTerminalOutput(int fd);
// The terminal video's alternate screen is shown: until it is left, the
// restore first calls stopOutput (async-signal-safe; it ends the drawing
// thread's writes and tells whether a frame was cut inside an image's
// string, which is then closed) and then leaves it, with the cursor shown
// again. After
// a stop (Ctrl-Z) the continue in the foreground takes the alternate
// screen back and calls resumeOutput (async-signal-safe too), so that the
// picture is drawn again.
void NoteAlternateScreen(bool (*stopOutput)(), void (*resumeOutput)());
// Leaves the alternate screen for good unless a restore has already left
// it.
void LeaveAlternateScreen();
// True once after the program was continued from a stop: what the console
// showed has to be drawn again.
bool TakeResumeNotice();
