// The terminal's settings as found at start, and putting them back on
// every way out: Halt, a normal exit and the usual signals.
#include "platform/terminal.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <termios.h>
#include <unistd.h>

#include "platform/sdl_lifetime.h"

namespace {

// Plain globals: the signal handler reads them.
termios SavedInput{};
volatile sig_atomic_t InputIsRaw = 0;
volatile sig_atomic_t AnsiFd = -1;
volatile sig_atomic_t CatchingInterrupts = 0;
volatile sig_atomic_t InterruptCaught = 0;
bool GuardsInstalled = false;

constexpr char AnsiReset[] = "\x1b[0m\x1b[?25h";

// Only async-signal-safe calls: the signal handler runs this too.
void RestoreNow()
{
    if (InputIsRaw) {
        tcsetattr(STDIN_FILENO, TCSANOW, &SavedInput);
        InputIsRaw = 0;
    }
    if (AnsiFd >= 0) {
        [[maybe_unused]] ssize_t ignored = write(AnsiFd, AnsiReset, sizeof AnsiReset - 1);
        AnsiFd = -1;
    }
}

void OnSignal(int signal)
{
    if (signal == SIGINT && CatchingInterrupts) {
        InterruptCaught = 1;
        return;
    }
    RestoreNow();
    _exit(128 + signal);
}

void RestoreAtExit()
{
    RestoreTerminal();
}

}  // namespace

void EnterRawInput()
{
    if (InputIsRaw || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &SavedInput) != 0) return;
    termios raw = SavedInput;
    // Keys one at a time and unechoed; Enter gives CR as on the PC; ISIG
    // stays so that Ctrl-C still ends the program.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    InstallTerminalGuards();
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) InputIsRaw = 1;
}

void RestoreTerminal()
{
    RestoreNow();
}

void NoteTerminalOutput(int fd)
{
    AnsiFd = fd;
    if (fd >= 0) InstallTerminalGuards();
}

void InstallTerminalGuards()
{
    if (GuardsInstalled) return;
    GuardsInstalled = true;
    KeepSignalsFromSdl();
    std::atexit(RestoreAtExit);
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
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
