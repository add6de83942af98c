// Reading the command line into the program's settings.
#pragma once

#include "platform/program_settings.h"

// Writes the number of arguments on a line of its own.
void WriteArgumentCount(int argc);

// The original option loop over argv[1 .. argc - 1]: "-D dir", the "-s"
// and "-H" groups, "/TxVo". Ends the program on its errors (codes 100, 200)
// and on "/TxVo" (code 0). Everything else is passed over.
void ReadOptions(int argc, char** argv);

// Without "-D", TempDir becomes a fresh private directory made here.
void MakePrivateTempDirIfNeeded();
// At the normal end the private directory goes, if nothing is left in it.
void RemovePrivateTempDirIfEmpty();
