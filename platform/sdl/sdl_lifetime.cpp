/*
 * Turns off SDL's own signal handlers, and quits SDL only while some subsystem is running.
 */
#include "platform/sdl_lifetime.h"

#include <SDL.h>

void KeepSignalsFromSdl()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void QuitSdl()
{
    if (SDL_WasInit(0) != 0) SDL_Quit();
}
