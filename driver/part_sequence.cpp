#include "driver/part_sequence.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <random>

#include "driver/command_line.h"
#include "driver/run_setup.h"
#include "engine/object_file.h"
#include "gfx/page.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "parts/breathing_tube.h"
#include "parts/bump_object.h"
#include "parts/credits.h"
#include "parts/diamond_tunnel.h"
#include "parts/frame_loop.h"
#include "parts/glowing_title.h"
#include "parts/logo_zoom.h"
#include "parts/run_data.h"
#include "parts/sector_tunnel.h"
#include "parts/twisting_tube.h"
#include "parts/voxel_landscape.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/run_end.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "platform/viewer_keys.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

namespace {

struct Effect {
    std::string_view name;
    std::uint8_t firstOrder;  // the order after the previous effect's end
    void (*play)();
};

// Each effect with its preparation and its runs, in the order they play.
constexpr std::array<Effect, 9> Effects = {{
    {"glowing-title", 0, [] { GlowingTitle(1); }},
    {"logo-zoom", 2,
     [] {
         PrepareLogoZoom();
         LogoZoom(2);
         LogoZoom(3);
         LogoZoom(4);
     }},
    {"credits", 5,
     [] {
         PrepareCredits();
         Credits(5, 1);
         Credits(6, 2);
         Credits(7, 3);
     }},
    {"sector-tunnel", 8, [] { SectorTunnel(9); }},
    {"twisting-tube", 10, [] { TwistingTube(13); }},
    {"voxel-landscape", 14, [] { VoxelLandscape(16); }},
    {"breathing-tube", 17, [] { BreathingTube(20); }},
    {"diamond-tunnel", 21, [] { DiamondTunnel(23); }},
    {"3d-object", 24, [] { BumpObject(30); }},
}};

constexpr std::array<std::uint8_t, Effects.size()> FirstOrders = [] {
    std::array<std::uint8_t, Effects.size()> orders{};
    for (std::size_t i = 0; i < Effects.size(); ++i) orders[i] = Effects[i].firstOrder;
    return orders;
}();

// The effects before --part's run unseen, on the virtual clock and with
// nothing heard, so that the chosen one starts on the order and with the
// pages, tables, palette and ticks that a whole show gives it.
bool realClockAfter = false;

void BeginFastForward()
{
    SetFramesUnseen(true);
    realClockAfter = !ClockIsVirtual();
    if (realClockAfter) {
        // The window shows the cleared screen while the effects pass unseen.
        Present();
        UseVirtualClock(DriverSettings().framesPerSecond);
    }
    if (!NoSound) KitHoldOutput(true);
}

void EndFastForward()
{
    SetFramesUnseen(false);
    if (realClockAfter) UseRealClock();
    if (!NoSound) KitHoldOutput(false);
}

// One pass from the music's start; first is the effect to be seen first.
// Ends early when a viewer's move waits.
void PlayShow(std::size_t first, bool firstPass)
{
    if (first > 0) BeginFastForward();
    if (!NoSound) {
        if (firstPass) {
            LoadMusic(TempDir + "module.tmp");
        } else {
            KitStartMusic();
        }
    }
    RampBlue(0);
    for (std::size_t i = 0; i < Effects.size() && !RunEndRequested() && !MoveWaits(); ++i) {
        if (i == first && first > 0) EndFastForward();
        if (i >= first) SetViewerPlace(i);
        Effects[i].play();
    }
}

// What the show's start holds that the effects change or use up: the
// generator's numbers, the timer and the palette, so that a replay draws
// the same.
struct ShowStartPlace {
    std::mt19937 random;
    TimerPlace timer;
    std::array<Colour, 256> palette;
};

ShowStartPlace CurrentShowStartPlace()
{
    ShowStartPlace place{RandomPlace(), CurrentTimerPlace(), {}};
    for (std::size_t i = 0; i < place.palette.size(); ++i) place.palette[i] = GetColour(static_cast<std::uint8_t>(i));
    return place;
}

// A viewer's move: the show again from the music's start, the effects
// before the target unseen, as --part does.
void PlayShowFrom(std::size_t target, const ShowStartPlace& start)
{
    SetRandomPlace(start.random);
    ReturnToTimerPlace(start.timer);
    for (std::size_t i = 0; i < start.palette.size(); ++i) {
        const Colour c = start.palette[i];
        SetColour(static_cast<std::uint8_t>(i), c.r, c.g, c.b);
    }
    SetGraphicsMode();
    LoadPcx(TempDir + "font2.pcx", *PageD);
    // The 3d object gives the ball back at its end; a move before that
    // leaves it to be given back here.
    if (Ball.X != nullptr) FreeObject(Ball);
    PrepareBall();
    SetViewerPlace(target);
    PlayShow(target, false);
}

}  // namespace

std::optional<std::size_t> EffectIndex(std::string_view name)
{
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error == std::errc() && end == name.data() + name.size() && number >= 1 && number <= Effects.size()) {
        return number - 1;
    }
    // Names are matched without regard to case: "Credits" is credits.
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (std::size_t i = 0; i < Effects.size(); ++i) {
        if (sameLetters(Effects[i].name, name)) return i;
    }
    return std::nullopt;
}

std::string EffectNames()
{
    std::string names;
    for (const Effect& effect : Effects) {
        if (!names.empty()) names += ", ";
        names += effect.name;
    }
    return names;
}

void RunPartSequence()
{
    SoundSetup();
    SetGraphicsMode();
    LoadPcx(TempDir + "font2.pcx", *PageD);
    const std::size_t first = DriverSettings().part.empty() ? 0 : EffectIndex(DriverSettings().part).value_or(0);
    const ShowStartPlace start = CurrentShowStartPlace();
    SetViewerShow(FirstOrders);
    SetViewerPlace(first);
    PlayShow(first, true);
    // --loop: a show that ended by itself, the song having wrapped, plays
    // again; a key ends it as always. A recording holds one pass: its file
    // is complete when the song wraps.
    const bool again = DriverSettings().loop && DriverSettings().recordFile.empty();
    for (;;) {
        if (RunEndRequested() || KeyHit()) break;
        if (const std::optional<std::size_t> move = TakeViewerMove()) {
            PlayShowFrom(*move, start);
            continue;
        }
        if (!again || NoSound) break;
        LoadPcx(TempDir + "font2.pcx", *PageD);
        PrepareBall();
        PlayShow(first, false);
    }
    ViewerShowOver();
}
