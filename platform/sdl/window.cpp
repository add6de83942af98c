// The window (--video=sdl): the 320 x 200 frame goes into a streaming
// texture, is enlarged by whole factors with nearest sampling into a target
// texture, and that is scaled linearly into the largest 4:3 rectangle of the
// window, the rest black. The pixels stay crisp and keep the VGA monitor's
// shape, each 1.2 times as tall as wide. With a CRT look the monitor draws
// the frame into a streaming texture of the window's size (up to the
// largest it keeps up with, which SDL then scales), in place of all that.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/crt_monitor.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/library_output.h"
#include "platform/pause.h"
#include "platform/picture_shape.h"
#include "platform/platform_start.h"
#include "platform/screenshot.h"
#include "platform/sdl/display_timing.h"
#include "platform/sdl/sdl_video.h"
#include "platform/settings.h"
#include "platform/viewer_keys.h"
#include "platform/window_icon.h"

namespace {

constexpr int MaxUpscale = 8;
constexpr const char* WindowTitle = "Kalvern Gravospline 32VaRe";
constexpr const char* PausedWindowTitle = "Kalvern Gravospline 32VaRe (paused: F9 goes on)";
// While paused the window is drawn again this often, so that it answers.
constexpr int PausedRedrawMs = 50;
constexpr std::uint32_t UnknownRefreshHz = 60;

using SteadyClock = std::chrono::steady_clock;

struct SdlWindowState {
    bool allowHeadless = false;
    bool videoStarted = false;
    int startWidth = 0;  // 0: chosen from the desktop
    int startHeight = 0;
    bool paused = false;
    bool stepping = false;  // "." while paused: one frame goes through to the next show
    const std::uint32_t* lastFrame = nullptr;
    // With a recording the window never holds the show up: its presents do
    // not wait for the vertical blank, and a frame that comes sooner than
    // one refresh after the last present is only kept as the newest.
    bool newestOnly = false;
    bool frameBehind = false;  // the texture is older than lastFrame
    SteadyClock::duration refreshPeriod{};
    SteadyClock::time_point lastPresent{};
    bool presented = false;
    std::uint64_t presents = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;
    SDL_Texture* upscaled = nullptr;
    int upscaleX = 0;
    int upscaleY = 0;
    // The CRT look: the monitor, the last frame's indices and palette (to
    // draw again at a new size while paused), its picture's texture, and
    // the picture itself for a texture whose rows do not lie end to end.
    std::unique_ptr<CrtMonitor> monitor;
    std::vector<std::uint8_t> crtScreen;
    std::vector<std::uint32_t> crtColours;  // as shown, --gentle's softening in them
    std::vector<std::uint32_t> crtPicture;
    bool crtFrameKept = false;
    bool crtBehind = false;  // the monitor's texture is older than the kept frame
    SDL_Texture* crt = nullptr;
    CrtSize crtSize{0, 0};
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

// The newest frame into the frame texture, if a skipped present left it out.
void CatchUpFrame(SdlWindowState& s)
{
    if (!s.frameBehind) return;
    SDL_UpdateTexture(s.frame, nullptr, s.lastFrame, ScreenWidth * static_cast<int>(sizeof *s.lastFrame));
    s.frameBehind = false;
}

void DropCrt(SdlWindowState& s)
{
    if (s.crt != nullptr) SDL_DestroyTexture(s.crt);
    s.crt = nullptr;
    s.crtSize = {0, 0};
}

// The monitor's picture of the kept frame, drawn straight into the
// texture's memory: the only conversion of the frame on its way.
void DrawMonitorIntoTexture(SdlWindowState& s)
{
    if (!s.crtFrameKept || s.crt == nullptr) return;
    void* memory = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.crt, nullptr, &memory, &pitch) != 0) return;
    const int width = s.crtSize.width, height = s.crtSize.height;
    const int rowBytes = width * static_cast<int>(sizeof(std::uint32_t));
    if (pitch == rowBytes) {
        s.monitor->DrawColours(s.crtScreen.data(), s.crtColours.data(), static_cast<std::uint32_t*>(memory), width,
                               height);
    } else {
        s.crtPicture.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        s.monitor->DrawColours(s.crtScreen.data(), s.crtColours.data(), s.crtPicture.data(), width, height);
        for (int y = 0; y < height; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(memory) + static_cast<std::ptrdiff_t>(y) * pitch,
                        s.crtPicture.data() + static_cast<std::ptrdiff_t>(y) * width,
                        static_cast<std::size_t>(rowBytes));
        }
    }
    SDL_UnlockTexture(s.crt);
    s.crtBehind = false;
}

// The texture at the monitor's size for the window's output size, made
// again (and the kept frame drawn into it) when that changes; true then.
bool PrepareCrtTexture(SdlWindowState& s, int width, int height)
{
    const CrtSize size = CrtDrawSize(std::max(width, 1), std::max(height, 1));
    if (s.crt != nullptr && size.width == s.crtSize.width && size.height == s.crtSize.height) return false;
    DropCrt(s);
    s.crt =
        SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
    if (s.crt == nullptr) return false;
    SDL_SetTextureScaleMode(s.crt, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(s.crt, SDL_BLENDMODE_NONE);
    s.crtSize = size;
    DrawMonitorIntoTexture(s);
    return true;
}

// The monitor's picture fills the window: its black around the 4:3
// picture is the window's.
void DrawCrtPicture(SdlWindowState& s)
{
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(s.renderer, &width, &height);
    if (!PrepareCrtTexture(s, width, height) && s.crtBehind) DrawMonitorIntoTexture(s);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    if (s.crt != nullptr) SDL_RenderCopy(s.renderer, s.crt, nullptr, nullptr);
}

// The newest frame kept for the monitor; drawn at the next present.
void KeepCrtFrame(SdlWindowState& s, const PresentedFrame& frame)
{
    s.crtScreen.assign(frame.screen, frame.screen + ScreenBytes);
    s.crtColours.assign(frame.colours, frame.colours + 256);
    s.crtFrameKept = true;
    s.crtBehind = true;
}

void DrawPicture(SdlWindowState& s)
{
    if (s.monitor != nullptr) return DrawCrtPicture(s);
    CatchUpFrame(s);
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
        const Uint32 vsync = s.newestOnly ? 0 : SDL_RENDERER_PRESENTVSYNC;
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | vsync | SDL_RENDERER_TARGETTEXTURE);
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
    const std::uint32_t refreshHz = TellPacerAboutDisplay(s.window, s.renderer);
    s.refreshPeriod = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(1.0 / (refreshHz != 0 ? refreshHz : UnknownRefreshHz)));
    s.presented = false;
    s.frameBehind = false;
    return true;
}

void CloseSdlWindow()
{
    SdlWindowState& s = Sdl();
    DropUpscaled(s);
    DropCrt(s);
    s.crtFrameKept = false;
    if (s.frame != nullptr) SDL_DestroyTexture(s.frame);
    if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
    if (s.window != nullptr) SDL_DestroyWindow(s.window);
    s.frame = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    s.lastFrame = nullptr;
    s.frameBehind = false;
    s.paused = false;
    s.stepping = false;
    // Keys typed into the window go nowhere once it is gone.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void ShowSdlFrame(const PresentedFrame& frame)
{
    SdlWindowState& s = Sdl();
    s.lastFrame = frame.pixels;
    s.frameBehind = true;
    s.stepping = false;
    if (s.monitor != nullptr) KeepCrtFrame(s, frame);
    const SteadyClock::time_point now = SteadyClock::now();
    if (s.newestOnly && s.presented && now - s.lastPresent < s.refreshPeriod) return;
    DrawPicture(s);
    SDL_RenderPresent(s.renderer);
    s.lastPresent = now;
    s.presented = true;
    ++s.presents;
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
        DropCrt(s);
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
    SDL_SetWindowTitle(s.window, PausedWindowTitle);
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
    if (s.window != nullptr) SDL_SetWindowTitle(s.window, WindowTitle);
    PauseShow(false);
}

void PumpSdlEvents()
{
    SdlWindowState& s = Sdl();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(s, event);
    if (s.paused && !s.stepping) StayPaused(s);
}

void StartSdlWindow(const RunSettings& settings)
{
    SdlWindowState& s = Sdl();
    s.newestOnly = !settings.recordFile.empty();
    if (settings.look == Look::Sharp) {
        s.monitor.reset();
    } else {
        s.monitor = std::make_unique<CrtMonitor>(settings.look);
    }
}

}  // namespace

extern const Output WindowOutput{
    .name = "sdl",
    .start = StartSdlWindow,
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

void ResizeWindowForTest(int width, int height)
{
    if (Sdl().window != nullptr) SDL_SetWindowSize(Sdl().window, width, height);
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

std::uint64_t WindowPresents()
{
    return Sdl().presents;
}

void SendWindowTestText(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    SDL_PushEvent(&event);
}
