// The terminal's settings as found at start, and putting them back on
// every way out: Halt, a normal exit, the ending signals and a stop.
#include "platform/terminal.h"

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/backend_libraries.h"
#include "platform/run_files.h"

namespace {

// Plain globals: the signal handlers read them.
termios SavedInput{};
termios RawInput{};
volatile sig_atomic_t RawWanted = 0;  // the program asked for raw input
volatile sig_atomic_t InputIsRaw = 0;  // and the terminal has it now
// A copy of the console's terminal, so that the restore still reaches it
// while standard output points elsewhere.
volatile sig_atomic_t AnsiFd = -1;
volatile sig_atomic_t AnsiRestored = 1;
volatile sig_atomic_t Resumed = 0;
volatile sig_atomic_t CatchingInterrupts = 0;
volatile sig_atomic_t InterruptCaught = 0;
bool GuardsInstalled = false;

// Whether a signal's default action would end the program and it is no
// fault: a fault keeps its default (and the sanitizers' reports), SIGXFSZ is
// ignored, SIGKILL and SIGSTOP cannot be caught, and what stops or
// continues the program has handlers of its own.
bool IsEndingSignal(int signal)
{
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
    switch (signal) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGPIPE:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGXCPU:
    case SIGVTALRM:
    case SIGPROF:
    case SIGIO:
    case SIGPWR:
    case SIGSTKFLT:
        return true;
    default:
        return false;
    }
}

// What the restore writes: the ANSI state back to the terminal's defaults.
constexpr char AnsiRestore[] = "\x1b[0m\x1b[?25h";

using StopOutput = bool (*)();
using ResumeOutput = void (*)();
static_assert(std::atomic<StopOutput>::is_always_lock_free);
std::atomic<StopOutput> AlternateScreenOutput{nullptr};
std::atomic<ResumeOutput> AlternateScreenResume{nullptr};
// The alternate screen's stop while a stop has it left, to be taken back.
std::atomic<StopOutput> SuspendedScreenOutput{nullptr};
// ST: ends the DCS (sixel) or APC (kitty) string of a frame cut short, which
// would otherwise take in the exit sequence.
constexpr char StringTerminator[] = "\x1b\\";
constexpr char AlternateScreenExit[] = "\x1b[0m\x1b[?1049l\x1b[?25h";
constexpr char AlternateScreenEntry[] = "\x1b[?1049h\x1b[?25l";

// The time a restore on a signal gives its writes, all together: enough for
// a terminal that reads, even over a slow link, and short enough that one
// that does not read cannot hold the program.
constexpr long SignalWritesMs = 200;

// When the writes of a restore give up; none (blocking writes) outside a
// signal handler.
struct WriteDeadline {
    bool bounded = false;
    timespec at{};
};

WriteDeadline DeadlineIn(long ms)
{
    WriteDeadline deadline{.bounded = true};
    clock_gettime(CLOCK_MONOTONIC, &deadline.at);
    deadline.at.tv_sec += ms / 1000;
    deadline.at.tv_nsec += (ms % 1000) * 1000000;
    if (deadline.at.tv_nsec >= 1000000000) {
        deadline.at.tv_nsec -= 1000000000;
        ++deadline.at.tv_sec;
    }
    return deadline;
}

bool Passed(const WriteDeadline& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.at.tv_sec || (now.tv_sec == deadline.at.tv_sec && now.tv_nsec >= deadline.at.tv_nsec);
}

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe. Without a deadline, WriteAll. With one, the writes do
// not block (the file's O_NONBLOCK is set for them and put back after):
// while the terminal has no room, or the drawing thread, blocked, still
// holds it, they are tried again every millisecond until the deadline.
void WriteBy(int fd, const char* text, std::size_t length, const WriteDeadline& deadline)
{
    if (!deadline.bounded) {
        WriteAll(fd, text, length);
        return;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n > 0) {
            text += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) break;
        if (Passed(deadline)) break;
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags);
}

void LeaveAlternateScreenBy(const WriteDeadline& deadline)
{
    SuspendedScreenOutput = nullptr;
    const StopOutput stop = AlternateScreenOutput.exchange(nullptr);
    if (stop == nullptr) return;
    if (stop()) WriteBy(STDOUT_FILENO, StringTerminator, sizeof StringTerminator - 1, deadline);
    WriteBy(STDOUT_FILENO, AlternateScreenExit, sizeof AlternateScreenExit - 1, deadline);
}

bool InForeground()
{
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// The restore itself, with only async-signal-safe calls: the settings as
// found, then one ANSI text.
void RestoreNow(const WriteDeadline& deadline = {})
{
    LeaveAlternateScreenBy(deadline);
    if (InputIsRaw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &SavedInput);
        InputIsRaw = 0;
    }
    if (AnsiFd >= 0 && !AnsiRestored) {
        WriteBy(AnsiFd, AnsiRestore, sizeof AnsiRestore - 1, deadline);
        AnsiRestored = 1;
    }
}

void OnEndingSignal(int signal)
{
    if (signal == SIGINT && CatchingInterrupts) {
        InterruptCaught = 1;
        return;
    }
    RestoreNow(DeadlineIn(SignalWritesMs));
    RemoveRunFilesNow();
    _exit(128 + signal);
}

void Handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// Ctrl-Z: the terminal goes back to the shell as it was found, then the
// program stops as it would have without this handler.
void OnStop(int)
{
    const int savedErrno = errno;
    const StopOutput shown = AlternateScreenOutput.load();
    RestoreNow(DeadlineIn(SignalWritesMs));
    SuspendedScreenOutput = shown;
    Handle(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued: OnContinue has run.
    Handle(SIGTSTP, OnStop);
    errno = savedErrno;
}

// After a stop (ours or SIGSTOP's) the shell has the terminal in its own
// settings and has written over the console; raw input comes back at once
// in the foreground, the console at its next flush.
void OnContinue(int)
{
    const int savedErrno = errno;
    if (RawWanted && InForeground() && tcsetattr(STDIN_FILENO, TCSANOW, &RawInput) == 0) InputIsRaw = 1;
    // In the background the picture waits for the continue that brings the
    // program to the foreground.
    const StopOutput suspended = InForeground() ? SuspendedScreenOutput.exchange(nullptr) : nullptr;
    if (suspended != nullptr) {
        WriteAll(STDOUT_FILENO, AlternateScreenEntry, sizeof AlternateScreenEntry - 1);
        AlternateScreenOutput = suspended;
        const ResumeOutput resume = AlternateScreenResume.load();
        if (resume != nullptr) resume();
    }
    AnsiRestored = 0;
    Resumed = 1;
    errno = savedErrno;
}

void RestoreAtExit()
{
    RestoreTerminal();
}

}  // namespace

void EnterRawInput()
{
    if (RawWanted || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &SavedInput) != 0) return;
    RawInput = SavedInput;
    // Keys one at a time and unechoed; Enter gives CR as on the PC; ISIG
    // stays so that Ctrl-C still ends the program.
    RawInput.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    RawInput.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    RawInput.c_cc[VMIN] = 1;
    RawInput.c_cc[VTIME] = 0;
    InstallTerminalGuards();
    RawWanted = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &RawInput) == 0) InputIsRaw = 1;
}

void RestoreTerminal()
{
    // For good: a continue after this takes no raw input back.
    RawWanted = 0;
    RestoreNow();
}

void NoteTerminalOutput(int fd)
{
    const int old = AnsiFd;
    AnsiFd = -1;
    if (old >= 0) close(old);
    if (fd < 0) return;
    AnsiFd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    AnsiRestored = 0;
    InstallTerminalGuards();
}

bool TakeResumeNotice()
{
    if (!Resumed) return false;
    Resumed = 0;
    return true;
}

void InstallTerminalGuards()
{
    if (GuardsInstalled) return;
    GuardsInstalled = true;
    KeepSignalsFromLibraries();
    std::atexit(RestoreAtExit);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (IsEndingSignal(signal)) Handle(signal, OnEndingSignal);
    }
    Handle(SIGXFSZ, SIG_IGN);
    Handle(SIGTSTP, OnStop);
    Handle(SIGCONT, OnContinue);
}

sigset_t EndingSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (IsEndingSignal(signal)) sigaddset(&set, signal);
    }
    return set;
}

void NoteAlternateScreen(bool (*stopOutput)(), void (*resumeOutput)())
{
    AlternateScreenResume = resumeOutput;
    AlternateScreenOutput = stopOutput;
}

void LeaveAlternateScreen()
{
    LeaveAlternateScreenBy({});
}

void CatchInterrupts(bool on)
{
    InstallTerminalGuards();
    InterruptCaught = 0;
    CatchingInterrupts = on ? 1 : 0;
}

bool TakeInterrupt()
{
    if (!InterruptCaught) return false;
    InterruptCaught = 0;
    return true;
}
