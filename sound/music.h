// Loading the module and asking where the music is.
#pragma once

#include <cstdint>
#include <string_view>

void LoadMusic(std::string_view path);
std::uint8_t MusicRow();
std::uint8_t MusicOrder();
// How often the song has wrapped since it started; asks the kit, so only
// while NoSound is clear.
std::uint8_t MusicWraps();
void StopMusic();
void ReleaseSound();
