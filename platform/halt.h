// Ending the program: exit handlers, terminal restore, exit code.
#pragma once

#include <string_view>

using ExitHandler = void (*)();
// Handlers run once, the last registered first, on every end through Halt.
void AddExitHandler(ExitHandler handler);
[[noreturn]] void Halt(int code);

// The runtime's report of a failed file operation: one line
// "Runtime error N: PATH: TEXT", then Halt(N). TEXT is the system's text for
// the error number, "Disk read error" for a short read (100).
[[noreturn]] void RuntimeError(int code, std::string_view path);
constexpr int ShortReadError = 100;
constexpr int HeapOverflowError = 203;
constexpr int BadReleaseError = 204;
