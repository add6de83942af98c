// The effects drawn in the terminal (--video=term): what the rest of the
// program may ask of it.
#pragma once

#include <cstdint>

// Frames written out to the terminal whole since the start; the frames
// presented while the terminal was still taking an earlier one were skipped.
std::uint64_t TerminalFramesDrawn();
