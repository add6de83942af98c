// The recording's lines on standard error: the one that updates while it
// runs (on a terminal) and the summary at the end.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_RECORDER
#error "platform/recorder/ is the recorder's own: other code includes platform/recorder.h"
#endif

#include <chrono>
#include <cstdint>
#include <string>

struct RecordingProgress {
    std::int64_t framesTaken = 0;  // from the show
    std::int64_t framesDue = 0;  // that the recording will hold; 0 when not known (no song)
    std::uint32_t framesPerSecond = 60;
    std::int64_t framesWritten = 0;
    double wallSeconds = 0;  // since the first frame
};

// "[#######-------------]  35%  4839/13800 frames  2.5x real time  1:40 left",
// within 80 columns; without a song no bar, total, percentage or time left.
std::string ProgressLine(const RecordingProgress& progress);
// "Recorded 13800 frames (3:50.0) to FILE: 450.3 MB, 2.5x real time"
std::string SummaryLine(std::int64_t frames, double seconds, const std::string& file, std::uint64_t bytes,
                        double speed);

// The progress line on standard error while the recording runs, when that
// is a terminal: drawn over itself at most four times a second, and
// cleared before any other line goes there.
class ProgressDisplay {
public:
    // From now on; shown only when standard error is a terminal.
    void Start();
    // A new line is due.
    bool Due() const;
    void Show(const RecordingProgress& progress);
    void Clear();

private:
    bool terminal_ = false;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_;
};
