// The recording's lines on standard error: the one that updates while it
// runs (on a terminal) and the summary at the end.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_RECORDER
#error "platform/recorder/ is the recorder's own: other code includes platform/recorder.h"
#endif

#include <cstdint>
#include <string>

struct RecordingProgress {
    double recordedSeconds = 0;  // of the show, by the frames taken
    double songSeconds = 0;  // the song's length; 0 when there is none
    std::int64_t framesWritten = 0;
    double wallSeconds = 0;  // since the first frame
};

// "[#######-------------]  35%  4839 frames  2.5x real time  1:40 left",
// within 80 columns; without a song no bar, percentage or time left.
std::string ProgressLine(const RecordingProgress& progress);
// "Recorded 13800 frames (3:50.0) to FILE: 450.3 MB, 2.5x real time"
std::string SummaryLine(std::int64_t frames, double seconds, const std::string& file, std::uint64_t bytes,
                        double speed);
