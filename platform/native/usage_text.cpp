// The text of --help of the Linux program.
#include "platform/usage_text.h"

namespace {

// The adjacent literals join into one string, so each line needs its own \n. This block ends with
// an empty line, which sets it apart from the long options that follow directly. Descriptions
// start in column 15, and continuation lines are indented to the same place.
constexpr const char* ProgramUsage =
    "Usage: demo [-D DIR] [-s] [options]\n"
    "Plays the demo: text screens in this terminal, the effects in a window.\n"
    "\n"
    "  -D DIR      put the temporary files in DIR (also /D, -d, /d)\n"
    "  -s          ask for the sound card's base address, IRQ and DMA\n"
    "              (also -S, /s, /S, -H, -h, ?, /?, -?)\n"
    "\n";

// The numbers here are typed by hand, not taken from the code: the defaults 70, 16384, 100 and
// 1600x1200 repeat the initial values in PlatformOptions, and the ranges for FPS, card and volume
// repeat the checks in ParseLongOption. A change there needs the same change here. The 60 frames a
// second of a recording come from StartPlatform, and the fallback of --video=sdl from
// RequireDisplayOrHalt. Descriptions start in column 27 and lines stay below 80 characters, so
// that they fit an ordinary terminal without wrapping.
constexpr const char* LongOptionsUsage =
    "  --video=sdl|none        a window (the default), or no picture at all\n"
    "  --video=term[:MODE]     the effects in this terminal: MODE symbols, sixel or\n"
    "                          kitty, or the best the terminal shows; --video=sdl\n"
    "                          falls back to it with no display on a terminal\n"
    "  --audio=sdl|none        the sound device (the default), or silent playback\n"
    "                          that keeps the song's time\n"
    "  --clock=real            the wall clock (the default)\n"
    "  --clock=virtual[:FPS]   a clock that moves 1/FPS s per shown frame\n"
    "                          (FPS 1 to 1000, default 70)\n"
    "  --seed=N                seed of the random generator (default: time of day)\n"
    "  --xms=KB                size of the extended-memory pool, 0 for no manager\n"
    "                          (default 16384)\n"
    "  --stats                 at the end, one line per effect on standard error:\n"
    "                          frames, seconds, frame cost in us, checksum\n"
    "  --card=N                answer the sound card menu with N (1 to 7), and the\n"
    "                          base, IRQ and DMA menus with auto-detect\n"
    "  --volume=0..100         loudness of the music (default 100)\n"
    "  --audio-delay=MS        show the picture MS milliseconds later than the sound\n"
    "                          device plays (-1000 to 1000, default 0), for a device\n"
    "                          with latency of its own; negative shows it earlier\n"
    "  --part=NAME             start the show at one effect, with its music:\n"
    "                          glowing-title, logo-zoom, credits, sector-tunnel,\n"
    "                          twisting-tube, voxel-landscape, breathing-tube,\n"
    "                          diamond-tunnel, 3d-object, or its number 1 to 9\n"
    "  --loop                  play the show again whenever it ends by itself\n"
    "  --gentle                soften the flashes of the last effects for viewers\n"
    "                          who are sensitive to flashing light\n"
    "  --look=LOOK             the picture of the window and the recording: sharp,\n"
    "                          crisp square pixels (the default); crt, as a VGA\n"
    "                          monitor showed it, with scanlines, phosphor\n"
    "                          stripes, glow and curved glass; crt:flat, the same\n"
    "                          without the curve (the terminal, the 320x200\n"
    "                          recording and .avi show the frames as made)\n"
    "  --record=FILE           record the show to FILE and end at the end screen:\n"
    "                          .mp4 (H.264 and AAC), .mkv (FFV1 and FLAC,\n"
    "                          lossless), .webm (VP9 and Opus) or .avi (ZMBV and\n"
    "                          PCM, the 320x200 frames exactly as made); 60 frames\n"
    "                          a second unless --clock=virtual:FPS\n"
    "  --record-size=WxH       the recording's size, both even (default 1600x1200);\n"
    "                          320x200 keeps the frame as it is; .avi is 320x200\n"
    "  --help                  this text, then exit\n"
    "  --version               the version, then exit\n";

// Opens with an empty line of its own, because the long options end with a single newline. The
// text only describes the keys and binds none of them, so a changed key must be changed here too.
// Descriptions start in column 24.
constexpr const char* KeysUsage =
    "\n"
    "Keys in the window:\n"
    "  any key              skip to the end screen\n"
    "  Alt+Enter, F11       full screen on and off\n"
    "  Right, Page Down     the next effect\n"
    "  Left, Page Up        the start of this effect; twice within a second, the\n"
    "                       effect before\n"
    "  Home                 the start of the show\n"
    "  F9                   pause and go on\n"
    "  .                    one frame on while paused\n"
    "  F12                  save the frame as demo-NNNN.png and demo-NNNN-WxH.png\n"
    "                       (as the window shows it) in the current directory\n"
    "  closing the window   the same as a key\n"
    "The keys to move and \".\" typed in the terminal do the same.\n";

}  // namespace

std::string UsageText()
{
    // The first piece is made a std::string because two plain character pointers cannot be added;
    // the other two are then appended in the order they are read. The result ends with a newline.
    return std::string(ProgramUsage) + LongOptionsUsage + KeysUsage;
}

// A view of a literal, so it stays valid for the whole run. Unlike UsageText it has no newline at
// the end.
std::string_view TryHelpLine()
{
    return "Try 'demo --help'.";
}
