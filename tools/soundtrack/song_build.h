// The whole way from the two text files to the module's bytes, shared by
// the build tool and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gdm/gdm_writer.h"

// Parses both texts, synthesises the instruments and builds the module;
// false with a message naming the file and line on any fault.
bool BuildSong(std::string_view score_text, std::string_view instrument_text, GdmModule& module, std::string& error);

// Reads the two files and returns the module's file bytes.
bool BuildSongFromFiles(const std::string& score_path, const std::string& instrument_path, std::vector<uint8_t>& bytes,
                        std::string& error);
