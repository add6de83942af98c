// Starting the platform with the run's settings, and its outputs' ends.
#pragma once

#include <string_view>

#include "platform/settings.h"

// Hands the settings to the services and backends: the outputs chosen from
// the table (the video output, and the recording with --record), the clock,
// the frame pacer, the kit, the console mirror (from whether standard output
// is a terminal), the XMS pool; takes the keyboard. Opens no window.
void StartPlatform(const RunSettings& given);

// Asks the video output whether it can work here (the window needs a real
// display); when it cannot, plays in the terminal after one line saying so
// when standard output is one, and otherwise ends the program with code 1
// and one line naming --video=none. The driver calls it right after the
// original option loop, so that its messages and exit codes come first.
void RequireDisplayOrHalt();
constexpr std::string_view NoDisplayMessage = "No display found: run with --video=none to play without a window.";
constexpr std::string_view PlayInTerminalMessage =
    "No display found: playing in the terminal (--video=none plays with no picture).";

// The show is over, before the end screen: the outputs complete what they
// make (the recording, its file).
void FinishOutputs();
