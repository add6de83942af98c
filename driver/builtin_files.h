// The four files the program carries, written into TempDir at start.
#pragma once

#include <string_view>

// True when the directory of the path exists: a probe file of that name
// could be made there (and was deleted again), or a file of that name is
// there already (and is left alone).
bool TestDirectory(std::string_view path);

// Writes "module.tmp", "gus.mse", "font2.pcx" and "kule.vex", in this order;
// the first failing file operation ends the program with its runtime error.
void ExtractFiles();
