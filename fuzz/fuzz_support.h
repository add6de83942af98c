// What the fuzz targets share: a quiet platform and one scratch file that
// holds the input, since the readers under test open files by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// No console output, the virtual clock (so the kit never opens a sound
// device) and a heap large enough that no input runs it out.
void StartQuietPlatform();

// The input as the contents of one file in a private scratch directory,
// which goes when the fuzzer ends; returns its path.
const std::string& WriteScratchFile(const std::uint8_t* data, std::size_t size);
