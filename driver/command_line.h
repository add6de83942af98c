// Reading the command line into the program's settings: the long options
// of this build (driver/long_options.h) first, then the original option
// loop.
#pragma once

#include "platform/program_settings.h"
#include "platform/settings.h"

// The long options, read before anything starts: a malformed one, an
// unknown --part or a file that cannot be recorded ends the program with
// one line and code 2; --help and --version print and end it with code 0.
RunSettings ReadLongOptions(int argc, char** argv);
// The settings of this run as the driver's own stages read them (the part
// to start at, --loop, the seed, --stats, the clock's rate); the defaults
// until kept.
void KeepDriverSettings(const RunSettings& settings);
const RunSettings& DriverSettings();

// Writes the number of arguments on a line of its own.
void WriteArgumentCount(int argc);

// The original option loop over argv[1 .. argc - 1]: "-D dir", the "-s"
// and "-H" groups, "/TxVo". Ends the program on its errors (codes 100, 200;
// an empty directory counts as none) and on "/TxVo" (code 0). Everything
// else is passed over.
void ReadOptions(int argc, char** argv);

// Without "-D", TempDir becomes a fresh private directory made here. It is
// removed with the built-in files in it on every way out of the program;
// a directory given with "-D" keeps what the run leaves in it.
void MakePrivateTempDirIfNeeded();
