// F12: the frame shown, saved as PNG pictures in the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Saves the 320 x 200 frame as demo-NNNN.png and the picture as the window
// shows it, width x height, as demo-NNNN-WxH.png, with the first number for
// which neither name exists (nothing is ever overwritten), and writes the
// names on standard error. Each file appears under its name only when it
// is whole. The names, or nothing when saving failed (the reason then goes
// to standard error too).
std::vector<std::string> SaveScreenshot(const std::uint32_t* frame, const std::uint32_t* scaled, int width, int height);
