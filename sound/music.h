// Loading the module and asking where the music is.
#pragma once

#include <cstdint>
#include <string_view>

// What the kit filled in when it loaded the module; its channel table holds
// 255 for every channel that the song does not use.
constexpr int ModuleHeaderBytes = 157;
extern std::uint8_t ModuleHeader[ModuleHeaderBytes];
// The entries of the header's channel table that are not 255.
std::uint8_t UsedChannels(const std::uint8_t* header);

// The message for an error code of KitLoadModule; empty for the codes that
// go on as loaded.
std::string_view ModuleLoadMessage(std::uint16_t code);

void LoadMusic(std::string_view path);
std::uint8_t MusicRow();
std::uint8_t MusicOrder();
void StopMusic();
void ReleaseSound();
