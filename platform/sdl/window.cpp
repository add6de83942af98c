// The window (--video=sdl): the 320 x 200 frame goes into a streaming
// texture, is enlarged by whole factors with nearest sampling into a target
// texture, and that is scaled linearly into the largest 4:3 rectangle of the
// window, the rest black. The pixels stay crisp and keep the VGA monitor's
// shape, each 1.2 times as tall as wide.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/library_output.h"
#include "platform/pause.h"
#include "platform/picture_shape.h"
#include "platform/platform_start.h"
#include "platform/screenshot.h"
#include "platform/sdl/display_timing.h"
#include "platform/sdl/sdl_video.h"
#include "platform/viewer_keys.h"
#include "platform/window_icon.h"

namespace {

constexpr int MaxUpscale = 8;
constexpr const char* WindowTitle = "Kalvern Gravospline 32VaRe";
// While paused the window is drawn again this often, so that it answers.
constexpr int PausedRedrawMs = 50;

struct SdlWindowState {
    bool allowHeadless = false;
    bool videoStarted = false;
    int startWidth = 0;  // 0: chosen from the desktop
    int startHeight = 0;
    bool paused = false;
    bool stepping = false;  // "." while paused: one frame goes through to the next show
    const std::uint32_t* lastFrame = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;
    SDL_Texture* upscaled = nullptr;
    int upscaleX = 0;
    int upscaleY = 0;
};

SdlWindowState& Sdl()
{
    static SdlWindowState state;
    return state;
}

void DropUpscaled(SdlWindowState& s)
{
    if (s.upscaled != nullptr) SDL_DestroyTexture(s.upscaled);
    s.upscaled = nullptr;
    s.upscaleX = 0;
    s.upscaleY = 0;
}

// The largest rectangle of the 4:3 shape inside the output, centred.
SDL_Rect PictureRect(int width, int height)
{
    const PictureBox box = LargestFourThreeBox(width, height);
    return {box.x, box.y, box.width, box.height};
}

// The nearest-sampled enlargement at least as large as the picture, so
// that the linear step only ever shrinks a little and blurs no more than
// a seam between two pixels.
bool PrepareUpscaled(SdlWindowState& s, const SDL_Rect& picture)
{
    if (!SDL_RenderTargetSupported(s.renderer)) return false;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    int limitX = MaxUpscale;
    int limitY = MaxUpscale;
    if (info.max_texture_width > 0) limitX = std::min(limitX, info.max_texture_width / ScreenWidth);
    if (info.max_texture_height > 0) limitY = std::min(limitY, info.max_texture_height / ScreenHeight);
    const int wantX = std::clamp((picture.w + ScreenWidth - 1) / ScreenWidth, 1, std::max(1, limitX));
    const int wantY = std::clamp((picture.h + ScreenHeight - 1) / ScreenHeight, 1, std::max(1, limitY));
    if (s.upscaled != nullptr && wantX == s.upscaleX && wantY == s.upscaleY) return true;
    DropUpscaled(s);
    s.upscaled = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ScreenWidth * wantX,
                                   ScreenHeight * wantY);
    if (s.upscaled == nullptr) return false;
    SDL_SetTextureScaleMode(s.upscaled, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(s.upscaled, SDL_BLENDMODE_NONE);
    s.upscaleX = wantX;
    s.upscaleY = wantY;
    return true;
}

void DrawPicture(SdlWindowState& s)
{
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(s.renderer, &width, &height);
    const SDL_Rect picture = PictureRect(width, height);
    const bool upscaled = PrepareUpscaled(s, picture);
    if (upscaled) {
        SDL_SetRenderTarget(s.renderer, s.upscaled);
        SDL_RenderCopy(s.renderer, s.frame, nullptr, nullptr);
        SDL_SetRenderTarget(s.renderer, nullptr);
    }
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    // Without target textures the frame is drawn straight, nearest sampled.
    SDL_RenderCopy(s.renderer, upscaled ? s.upscaled : s.frame, nullptr, &picture);
}

void ToggleFullScreen(SdlWindowState& s)
{
    const bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The last frame as it is and as the window shows it, into PNG files.
void SaveShownFrame(SdlWindowState& s)
{
    if (s.lastFrame == nullptr) return;
    DrawPicture(s);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(s.renderer, &width, &height);
    const SDL_Rect picture = PictureRect(width, height);
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(picture.w) * static_cast<std::size_t>(picture.h));
    if (SDL_RenderReadPixels(s.renderer, &picture, SDL_PIXELFORMAT_ARGB8888, scaled.data(),
                             picture.w * static_cast<int>(sizeof(std::uint32_t))) != 0) {
        return;
    }
    SaveScreenshot(s.lastFrame, scaled.data(), picture.w, picture.h);
}

// The viewer's keys while the show plays; a held key moves once, a held
// "." steps on.
bool TakeViewerKey(const SDL_KeyboardEvent& key)
{
    if (!ViewerCommandsOn() || (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
    switch (key.keysym.sym) {
    case SDLK_RIGHT:
    case SDLK_PAGEDOWN:
        if (key.repeat == 0) PushViewerCommand(ViewerCommand::NextEffect);
        return true;
    case SDLK_LEFT:
    case SDLK_PAGEUP:
        if (key.repeat == 0) PushViewerCommand(ViewerCommand::EffectStart);
        return true;
    case SDLK_HOME:
        if (key.repeat == 0) PushViewerCommand(ViewerCommand::ShowStart);
        return true;
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
        PushViewerCommand(ViewerCommand::Step);
        return true;
    default:
        return false;
    }
}

void OnKeyDown(SdlWindowState& s, const SDL_KeyboardEvent& key)
{
    const SDL_Keycode sym = key.keysym.sym;
    if (TakeViewerKey(key)) return;
    const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
    // Alt+Enter, F11, F9 and F12 belong to the window, not to the program.
    if ((enter && (key.keysym.mod & KMOD_ALT) != 0) || sym == SDLK_F11) {
        if (key.repeat == 0) ToggleFullScreen(s);
        return;
    }
    if (sym == SDLK_F9) {
        if (key.repeat == 0) s.paused = !s.paused;
        return;
    }
    if (sym == SDLK_F12) {
        if (key.repeat == 0) SaveShownFrame(s);
        return;
    }
    if (enter) PushKey('\r');
    if (sym == SDLK_ESCAPE) PushKey(KeyEscape);
    if (sym == SDLK_BACKSPACE) PushKey('\b');
    if (sym == SDLK_TAB) PushKey('\t');
}

void SetIcon(SDL_Window* window)
{
    int side = 0;
    const std::uint32_t* pixels = WindowIcon(side);
    if (pixels == nullptr) return;
    // The pixels' top byte is not alpha: RGB888 leaves it out, so the icon is opaque.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), side, side, 32, side * 4,
                                                           SDL_PIXELFORMAT_RGB888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

bool OpenSdlWindow()
{
    SdlWindowState& s = Sdl();
    if (!StartSdlVideo()) {
        WriteNotice(NoDisplayMessage);
        return false;
    }
    int width = s.startWidth;
    int height = s.startHeight;
    SDL_Rect usable{0, 0, 0, 0};
    if (width == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) FirstWindowSize(usable.w, usable.h, width, height);
    // When SDL cannot tell the desktop's size, a common one: 960 x 720.
    if (width == 0) FirstWindowSize(1280, 1024, width, height);
    LibraryOutputDropped quiet;
    s.window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (s.window != nullptr) {
        SDL_SetWindowMinimumSize(s.window, ScreenWidth, ScreenHeight * 6 / 5);
        SetIcon(s.window);
        s.renderer = SDL_CreateRenderer(
            s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        if (s.renderer == nullptr) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (s.renderer != nullptr) {
        s.frame = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                    ScreenHeight);
    }
    quiet.End();
    if (s.frame == nullptr) {
        const std::string reason = SDL_GetError();
        if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
        if (s.window != nullptr) SDL_DestroyWindow(s.window);
        s.renderer = nullptr;
        s.window = nullptr;
        WriteNotice("The window could not be opened (" + reason + "): run with --video=none to play without one.");
        return false;
    }
    SDL_SetTextureScaleMode(s.frame, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(s.frame, SDL_BLENDMODE_NONE);
    TellPacerAboutDisplay(s.window, s.renderer);
    return true;
}

void CloseSdlWindow()
{
    SdlWindowState& s = Sdl();
    DropUpscaled(s);
    if (s.frame != nullptr) SDL_DestroyTexture(s.frame);
    if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
    if (s.window != nullptr) SDL_DestroyWindow(s.window);
    s.frame = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    s.lastFrame = nullptr;
    s.paused = false;
    s.stepping = false;
    // Keys typed into the window go nowhere once it is gone.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void ShowSdlFrame(const PresentedFrame& frame)
{
    SdlWindowState& s = Sdl();
    const std::uint32_t* pixels = frame.pixels;
    SDL_UpdateTexture(s.frame, nullptr, pixels, ScreenWidth * static_cast<int>(sizeof *pixels));
    s.lastFrame = pixels;
    s.stepping = false;
    DrawPicture(s);
    SDL_RenderPresent(s.renderer);
}

void HandleEvent(SdlWindowState& s, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        PushKey(KeyEscape);  // closing the window counts as a key press
        s.paused = false;
        break;
    case SDL_KEYDOWN:
        OnKeyDown(s, event.key);
        break;
    case SDL_TEXTINPUT:
        for (const char* c = event.text.text; *c != 0; ++c) {
            // "." is the viewer's step while the show plays (its key press
            // came as one), no key.
            if (*c == '.' && ViewerCommandsOn()) continue;
            if (static_cast<unsigned char>(*c) < 0x80) PushKey(static_cast<std::uint8_t>(*c));
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        DropUpscaled(s);
        break;
    default:
        break;
    }
}

// F9: the show stands still, the window goes on answering and showing
// the last frame, until F9 again, a move to another effect or the window
// is closed. "." lets one frame through and the pause goes on after its
// show.
void StayPaused(SdlWindowState& s)
{
    PauseShow(true);
    while (s.paused) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, PausedRedrawMs) != 0) HandleEvent(s, event);
        // The viewer's keys typed in the terminal count here too.
        TakeTypedKeys();
        const PausedTurn turn = NextPausedTurn();
        if (turn == PausedTurn::Step) {
            s.stepping = true;
            return;
        }
        if (turn == PausedTurn::Leave) s.paused = false;
        DrawPicture(s);
        SDL_RenderPresent(s.renderer);
    }
    PauseShow(false);
}

void PumpSdlEvents()
{
    SdlWindowState& s = Sdl();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(s, event);
    if (s.paused && !s.stepping) StayPaused(s);
}

}  // namespace

extern const Output WindowOutput{
    .name = "sdl",
    .ready = StartSdlVideo,
    .open = OpenSdlWindow,
    .show = ShowSdlFrame,
    .pump = PumpSdlEvents,
    .close = CloseSdlWindow,
    .stop = StopSdlVideo,
};

bool StartSdlVideo()
{
    SdlWindowState& s = Sdl();
    if (s.videoStarted) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Without a Wayland display, probing for one only makes libwayland
    // complain about XDG_RUNTIME_DIR. SDL_VIDEODRIVER, when set, still wins.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == 0) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    LibraryOutputDropped quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // With no display SDL quietly picks a driver that shows nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless =
        driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    if (headless && !s.allowHeadless) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s.videoStarted = true;
    return true;
}

void StopSdlVideo()
{
    if (!Sdl().videoStarted) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Sdl().videoStarted = false;
}

void AllowHeadlessSdlVideo(bool allow)
{
    Sdl().allowHeadless = allow;
}

void FirstWindowSize(int usableWidth, int usableHeight, int& width, int& height)
{
    // The largest whole multiple of 320 x 240 in 80 % of the area.
    const int scale = std::min(usableWidth * 4 / 5 / 320, usableHeight * 4 / 5 / 240);
    if (scale >= 1) {
        width = 320 * scale;
        height = 240 * scale;
        return;
    }
    // A screen smaller than that: the largest 4:3 size that it holds.
    const SDL_Rect fit = PictureRect(std::max(usableWidth, 1), std::max(usableHeight, 1));
    width = fit.w;
    height = fit.h;
}

void SetInitialWindowSize(int width, int height)
{
    Sdl().startWidth = width;
    Sdl().startHeight = height;
}

bool ReadWindowPixels(std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    SdlWindowState& s = Sdl();
    if (s.renderer == nullptr) return false;
    DrawPicture(s);
    SDL_GetRendererOutputSize(s.renderer, &width, &height);
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                width * static_cast<int>(sizeof(std::uint32_t))) == 0;
}

void SendWindowTestEvent(WindowTestEvent kind)
{
    SDL_Event event{};
    if (kind == WindowTestEvent::Close) {
        event.type = SDL_QUIT;
    } else {
        event.type = SDL_KEYDOWN;
        switch (kind) {
        case WindowTestEvent::F11:
            event.key.keysym.sym = SDLK_F11;
            break;
        case WindowTestEvent::F9:
            event.key.keysym.sym = SDLK_F9;
            break;
        case WindowTestEvent::F12:
            event.key.keysym.sym = SDLK_F12;
            break;
        case WindowTestEvent::Escape:
            event.key.keysym.sym = SDLK_ESCAPE;
            break;
        case WindowTestEvent::Right:
            event.key.keysym.sym = SDLK_RIGHT;
            break;
        case WindowTestEvent::Left:
            event.key.keysym.sym = SDLK_LEFT;
            break;
        case WindowTestEvent::PageDown:
            event.key.keysym.sym = SDLK_PAGEDOWN;
            break;
        case WindowTestEvent::PageUp:
            event.key.keysym.sym = SDLK_PAGEUP;
            break;
        case WindowTestEvent::Home:
            event.key.keysym.sym = SDLK_HOME;
            break;
        case WindowTestEvent::Period:
            event.key.keysym.sym = SDLK_PERIOD;
            break;
        default:
            event.key.keysym.sym = SDLK_RETURN;
            break;
        }
        event.key.keysym.mod = kind == WindowTestEvent::AltEnter ? KMOD_LALT : KMOD_NONE;
    }
    SDL_PushEvent(&event);
}

void SendWindowTestText(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    SDL_PushEvent(&event);
}
