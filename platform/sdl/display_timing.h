// Tells the frame pacer how the window's display keeps time; its refresh
// rate in Hz, 0 when SDL does not know it.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_SDL
#error "platform/sdl/ is the window's own: other code includes platform/output.h or platform/backend_libraries.h"
#endif

#include <SDL.h>

#include <cstdint>

std::uint32_t TellPacerAboutDisplay(SDL_Window* window, SDL_Renderer* renderer);
