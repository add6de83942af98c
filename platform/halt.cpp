// The one way the program ends: exit handlers, console, terminal, window.
#include "platform/halt.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend_libraries.h"
#include "platform/console.h"
#include "platform/output.h"
#include "platform/run_end.h"
#include "platform/terminal.h"

namespace {

std::vector<ExitHandler>& Handlers()
{
    static std::vector<ExitHandler> handlers;
    return handlers;
}

// The runtime's own words for the errors it raises itself; the rest are
// the system's error numbers.
const char* ErrorText(int code)
{
    if (code == ShortReadError) return "Disk read error";
    return std::strerror(code);
}

}  // namespace

void AddExitHandler(ExitHandler handler)
{
    Handlers().push_back(handler);
}

void Halt(int code)
{
    // The shell's line starts below the console, and so does whatever the
    // handlers write (the statistics).
    FinishConsole();
    // Each handler is taken off before it runs, so a Halt from inside one
    // neither repeats it nor loops.
    auto& handlers = Handlers();
    while (!handlers.empty()) {
        ExitHandler handler = handlers.back();
        handlers.pop_back();
        handler();
    }
    FinishConsole();
    RestoreTerminal();
    ShutDownVideo();
    // Started with no terminal (from a desktop launcher), the program's last
    // notes would go unseen: the window system shows them.
    const std::string_view notices = NoticesWithoutTerminal();
    if (!notices.empty()) ShowDesktopMessage(std::string(notices).c_str());
    QuitLibraries();
    std::exit(RunExitCode(code));
}

void RuntimeError(int code, std::string_view path)
{
    WriteText("Runtime error ");
    WriteText(code);
    WriteText(": ");
    WriteText(path);
    WriteText(": ");
    WriteLine(ErrorText(code));
    Halt(code);
}
