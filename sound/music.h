// Loading the module and asking where the music is.
#pragma once

#include <cstdint>
#include <string_view>

void LoadMusic(std::string_view path);
std::uint8_t MusicRow();
std::uint8_t MusicOrder();
void StopMusic();
void ReleaseSound();
