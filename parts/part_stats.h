// A timedemo-like report: per effect, frames shown, seconds, frames per
// second and the mean cost of computing a frame (without presenting it).
#pragma once

#include <cstdio>
#include <string_view>

void RecordPartFrame(std::string_view effect, double frameCostSeconds);
void RecordPartSeconds(std::string_view effect, double seconds);
// One line per effect, in the order they first ran.
void WritePartStats(std::FILE* to);
void ClearPartStats();
