// Shared set-up of the sound tests: the platform started without window,
// sound device or wall clock, a private TempDir, the fixtures written as
// files, and the console captured as the plain stream it writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/gdm/gdm_writer.h"

// A fresh directory for the test, ending with the separator.
std::string MakeTestDirectory();
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
bool PathExists(const std::string& path);

// A driver file of this kit, as the built-in "gus.mse" is.
std::vector<std::uint8_t> GoodDriverFile();

// Puts the keys in the key queue, in this order.
void QueueKeys(const std::string& keys);
// Takes every key still queued; how many there were.
int DrainKeys();

// What the console wrote while body ran, as its plain stream (UTF-8).
std::string CaptureConsole(const std::function<void()>& body);
// For death tests: the console from now on goes to standard error.
void ConsoleToStandardError();

// Moves the virtual clock on by whole frames until it reaches seconds.
void RunClockTo(double seconds);
