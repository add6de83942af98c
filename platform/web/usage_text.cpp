// The text of --help in the page: the arguments its address can give and
// the keys it reads. What only the Linux program has (a window, the
// terminal video, recordings, saved pictures) is left out.
#include "platform/usage_text.h"

// Returns a fresh std::string that the caller owns. It is one literal: the compiler joins the
// adjacent pieces, so every output line must carry its own \n, and a piece without one would run
// into the next. The text contains percent signs, as in %XX and %20, so it has to be printed as
// plain data and not as a printf format, which would read them as conversions.
std::string UsageText()
{
    // Ranges and defaults are typed out here, not taken from constants, so a change to an argument
    // needs the same change in this text. As an example of the address form,
    // index.html?--part=3&--loop gives two arguments, --part=3 and --loop. With --clock=virtual at
    // its default of 70, each shown frame moves the clock by 1/70 s, about 14.3 ms. Counted from
    // 0, descriptions start at column 26 in the argument list and at column 23 in the key list,
    // and their continuation lines are padded to match.
    return "Usage: index.html?ARGUMENT&ARGUMENT...\n"
           "Plays the demo in this page: the text screens and the effects in the picture,\n"
           "the program's messages below it. Each part of the address after the \"?\" is\n"
           "one argument, the parts separated by \"&\"; a character that an address cannot\n"
           "hold as it is is written %XX (UTF-8 bytes in hexadecimal), %20 for a space.\n"
           "\n"
           "  -s                      ask for the sound card's base address, IRQ and DMA\n"
           "  --card=N                answer the sound card menu with N (1 to 7), and the\n"
           "                          base, IRQ and DMA menus with auto-detect; with the\n"
           "                          music the page then waits for a key or a click,\n"
           "                          as browsers play sound only after one\n"
           "  --audio=none            silent playback that keeps the song's time\n"
           "  --video=none            no picture for the effects, the text screens only\n"
           "  --clock=real            the browser's clock (the default)\n"
           "  --clock=virtual[:FPS]   a clock that moves 1/FPS s per shown frame\n"
           "                          (FPS 1 to 1000, default 70)\n"
           "  --seed=N                seed of the random generator (default: time of day)\n"
           "  --xms=KB                size of the extended-memory pool, 0 for no manager\n"
           "                          (default 16384)\n"
           "  --stats                 at the end, one line per effect below the picture\n"
           "  --volume=0..100         loudness of the music (default 100)\n"
           "  --part=NAME             start the show at one effect, with its music:\n"
           "                          glowing-title, logo-zoom, credits, sector-tunnel,\n"
           "                          twisting-tube, voxel-landscape, breathing-tube,\n"
           "                          diamond-tunnel, 3d-object, or its number 1 to 9\n"
           "  --loop                  play the show again whenever it ends by itself\n"
           "  --gentle                soften the flashes of the last effects for viewers\n"
           "                          who are sensitive to flashing light\n"
           "  --look=LOOK             the picture: sharp, crisp square pixels (the\n"
           "                          default); crt, as a VGA monitor showed it, with\n"
           "                          scanlines, phosphor stripes, glow and curved\n"
           "                          glass; crt:flat, the same without the curve\n"
           "  --help                  this text\n"
           "  --version               the version\n"
           "\n"
           "Keys in the page:\n"
           "  1 or 7               at the sound card menu: the music, or no sound\n"
           "  a click              at a menu: 1 at the sound card menu, auto-detect at\n"
           "                       the others\n"
           "  any key              skip to the end screen\n"
           "  Right, Page Down     the next effect\n"
           "  Left, Page Up        the start of this effect; twice within a second, the\n"
           "                       effect before\n"
           "  Home                 the start of the show\n"
           "  a click on the bar   under the picture: that effect\n"
           "  F9                   pause and go on\n"
           "  .                    one frame on while paused\n"
           "  F11, a double click  full screen on and off\n";
}

// The view points at a literal, which lives as long as the program, so it may be kept without a
// copy. It ends without a newline, unlike the text of UsageText.
std::string_view TryHelpLine()
{
    return "Try 'index.html?--help'.";
}
