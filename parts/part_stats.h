// A timedemo-like report: per effect, frames shown, seconds, the mean cost
// of computing a frame (without presenting it), a checksum of every frame
// shown, so that two runs can be compared, and with the terminal video the
// frames it drew.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Frames are checksummed only while the report is wanted.
void EnablePartStats();
void RecordPartFrame(std::string_view effect, double frameCostSeconds);
// A run of the effect ended: its seconds and the frames the terminal drew.
void RecordPartSeconds(std::string_view effect, double seconds, std::uint64_t framesDrawn);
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
