// The program-wide settings that the command line gives, and reading them.
#pragma once

#include "platform/short_string.h"

// Directory of the temporary files, ending with the path separator; every
// temporary file is TempDir followed directly by its name.
extern ShortString TempDir;
// False when the user asked to choose base address, IRQ and DMA by hand.
extern bool AutoDetect;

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
