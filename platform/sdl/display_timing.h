// Tells the frame pacer how the window's display keeps time.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_SDL
#error "platform/sdl/ is the window's own: other code includes platform/output.h or platform/backend_libraries.h"
#endif

#include <SDL.h>

void TellPacerAboutDisplay(SDL_Window* window, SDL_Renderer* renderer);
