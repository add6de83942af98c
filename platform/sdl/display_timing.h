// Tells the frame pacer how the window's display keeps time.
#pragma once

#include <SDL.h>

void TellPacerAboutDisplay(SDL_Window* window, SDL_Renderer* renderer);
