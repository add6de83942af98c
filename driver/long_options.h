// The long options of the Linux build, read into the run's settings. The
// original option loop (driver/command_line.h) sees them as arguments that
// match none of its forms.
#pragma once

#include <string_view>

#include "platform/settings.h"

// Reads the arguments that start with "--" (argv[0] is the program). Other
// arguments are left to the original option loop, and so is the one right
// after "-D", "/D", "-d" or "/d": that is a directory, whatever it looks
// like. An unknown or malformed long option sets error; the last of
// repeated options wins.
RunSettings ParseLongOptions(int argc, char** argv);
