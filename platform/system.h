// What else the program takes from the host: free memory, time of day,
// the command line and the start and end of the services.
#pragma once

#include <cstdint>
#include <random>

// Standard input, output and error that were closed are opened on
// /dev/null, so that no file or library connection the program opens later
// takes their numbers (and gets keys read from it or text written to it).
// The first thing the program does.
void ReopenClosedStandardHandles();

// The free memory that the engine's checks compare against: a fixed budget.
std::int32_t FreeMemory();
void SetFreeMemory(std::int32_t bytes);  // tests

// Seconds since midnight in hundredths, for the default random seed.
std::uint32_t TimeOfDaySeed();

// Random(n): uniform 0 .. n - 1 from the one generator of the program.
void Randomize(std::uint32_t seed);
std::uint32_t Random(std::uint32_t n);
// Where the generator is, to go on from there again: a move back to an
// earlier effect replays the show from its start with the same numbers.
std::mt19937 RandomPlace();
void SetRandomPlace(const std::mt19937& place);
