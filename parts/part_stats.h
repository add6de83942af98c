// A timedemo-like report: per effect, frames shown, seconds, the mean cost
// of computing a frame (without presenting it), a checksum of every frame
// shown, so that two runs can be compared, and the frames the video output
// drew when it reports them (the terminal, which skips frames).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_watch.h"

// Frames are checksummed only while the report is wanted.
void EnablePartStats();

// One run of an effect's frames, from its making to its end: each frame
// presented meanwhile is checksummed under the effect's name, and at the
// end the run's seconds and the frames the video output drew are added.
class PartStatsRun {
public:
    explicit PartStatsRun(std::string_view effect);
    ~PartStatsRun();
    PartStatsRun(const PartStatsRun&) = delete;
    PartStatsRun& operator=(const PartStatsRun&) = delete;
    // A frame was computed, in this many seconds.
    void FrameMade(double frameCostSeconds);

private:
    std::size_t entry_;
    double started_;
    std::optional<std::uint64_t> drawnBefore_;
    std::optional<FrameWatch> checksum_;
};

// Returns once every frame presented so far is in its effect's checksum
// (which the checksum thread may still be computing after the effect's run).
void FinishChecksums();

// One line per effect, in the order they first ran.
void WritePartStats(std::FILE* to);
void ClearPartStats();

// Each effect's frames and mean frame cost, in the order they first ran.
struct PartFrameCost {
    std::string name;
    long frames;
    double meanSeconds;
};
std::vector<PartFrameCost> PartFrameCosts();

// FNV-1a over the Screen and the palette as the display holds them.
std::uint64_t FrameChecksum(std::uint64_t previous);
