/*
 * Reads from SDL whether the renderer waits for the vertical blank and how fast the window's
 * display refreshes, then passes both to the frame pacer.
 */
#include "platform/sdl/display_timing.h"

#include "platform/frame_pacer.h"

std::uint32_t TellPacerAboutDisplay(SDL_Window* window, SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    const bool vsync = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    // SDL gives a rate of 0 for an unspecified one, so that counts as unknown, like a failed
    // query.
    const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
    const std::uint32_t refreshHz = known ? static_cast<std::uint32_t>(mode.refresh_rate) : 0;
    SetDisplayTiming(vsync, refreshHz);
    return refreshHz;
}
