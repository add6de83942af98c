// Keeps the frame loop from spinning. Present calls PaceFrame after every
// frame: without a window on the real clock the loop keeps the pace of the
// frame rate (70 a second unless --clock gave another), as nothing shows
// the frames sooner; with a window whose presents do not wait for the
// display's vertical blank it never presents more often than the display
// refreshes. On the virtual clock without a window nothing waits, nor
// with a recording, whatever shows it.
#pragma once

#include <cstdint>

// The window backend says, when its window opens, whether its presents
// wait for the vertical blank and how often the display refreshes (0 when
// it does not know: 60 is taken).
void SetDisplayTiming(bool vsync, std::uint32_t refreshHz);
// The frame rate kept without a window on the real clock, handed over as
// the platform starts (70 until then, and for 0).
void PaceFramesAt(std::uint32_t framesPerSecond);

void PaceFrame(bool windowShown, bool recording);

// Starts the pace afresh (a new clock, a window opened).
void ResetFramePacer();
