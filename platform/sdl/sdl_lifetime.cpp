// SDL as a whole, whichever of its parts (the window's video, the kit's
// audio) was started.
#include <SDL.h>

#include "platform/backend_libraries.h"

void KeepSignalsFromLibraries()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void QuitLibraries()
{
    if (SDL_WasInit(0) != 0) SDL_Quit();
}

void ShowDesktopMessage(const char* text)
{
    // SDL opens its own connection for the box, window or no window.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "demo", text, nullptr);
}
