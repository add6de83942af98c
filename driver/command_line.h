// Reading the command line into the program's settings.
#pragma once

#include "platform/program_settings.h"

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
