// Small GDM modules for the module target's seeds: one for each effect the
// loaders convert, with notes across the octaves, looped and one-shot
// samples, volumes and pans, so that the fuzzer starts from files that
// pass the kit's check and reach libxmp's loader and mixer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// File names and bytes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> ModuleSeeds();
