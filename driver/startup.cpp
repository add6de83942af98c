/*
 * Runs the program from its command line to the end screen. The long options are checked first,
 * then the platform and engine start, the temporary files are written, and set-up, precalculation
 * and effects follow. Each stage uses what an earlier one left behind, so the calls in RunDemo
 * cannot be reordered freely. Control does not come back to the caller.
 */
#include "driver/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/builtin_files.h"
#include "driver/command_line.h"
#include "driver/end_screen.h"
#include "driver/part_sequence.h"
#include "driver/precalculate.h"
#include "driver/run_setup.h"
#include "engine/engine_settings.h"
#include "gfx/block_store.h"
#include "parts/part_stats.h"
#include "platform/halt.h"
#include "platform/options.h"
#include "platform/recorder.h"
#include "platform/system.h"
#include "sound/sound_setup.h"

namespace {

constexpr const char* ProgramUsage =
    "Usage: demo [-D DIR] [-s] [options]\n"
    "Plays the demo: text screens in this terminal, the effects in a window.\n"
    "\n"
    "  -D DIR      put the temporary files in DIR (also /D, -d, /d)\n"
    "  -s          ask for the sound card's base address, IRQ and DMA\n"
    "              (also -S, /s, /S, -H, -h, ?, /?, -?)\n"
    "\n";

constexpr const char* KeysUsage =
    "\n"
    "Keys in the window:\n"
    "  any key              skip to the end screen\n"
    "  Alt+Enter, F11       full screen on and off\n"
    "  F9                   pause and go on\n"
    "  F12                  save the frame as demo-NNNN.png and demo-NNNN-WxH.png\n"
    "                       (as the window shows it) in the current directory\n"
    "  closing the window   the same as a key\n";

void ReportPartStats()
{
    WritePartStats(stderr);
}

// The long options of this build are read before anything starts: a
// mistake or a question for usage ends the program at once.
PlatformOptions ReadLongOptions(int argc, char** argv)
{
    const PlatformOptions options = ParsePlatformOptions(argc, argv);
    // Mistakes are tested before the requests for help or version, so a faulty line that also asks
    // for help ends with status 2 and prints no usage.
    if (!options.error.empty()) {
        std::fprintf(stderr, "demo: %s\nTry 'demo --help'.\n", options.error.c_str());
        std::exit(2);
    }
    if (!options.part.empty() && !EffectIndex(options.part)) {
        std::fprintf(stderr, "demo: \"--part=%s\": the effects are %s, or 1 to 9\n", options.part.c_str(),
                     EffectNames().c_str());
        std::exit(2);
    }
    if (options.help) {
        std::printf("%s", ProgramUsage);
        std::printf("%s", std::string(PlatformUsageText()).c_str());
        std::printf("%s", KeysUsage);
        std::exit(0);
    }
    if (options.version) {
        std::printf("demo (Vortan PI-mode) 3.1415\n");
        std::exit(0);
    }
    // The recording is vetted while its options are still plain values, so a refusal comes before
    // any window or file is set up by the platform.
    if (!options.recordFile.empty()) {
        const std::string refusal =
            RecordingRefusal(options.recordFile, options.recordWidth, options.recordHeight, options.recordSizeGiven);
        if (!refusal.empty()) {
            std::fprintf(stderr, "demo: %s\n", refusal.c_str());
            std::exit(2);
        }
    }
    return options;
}

}  // namespace

void RunDemo(int argc, char** argv)
{
    ReopenClosedStandardHandles();
    // The argument is evaluated first, so an exit inside ReadLongOptions happens before the
    // platform is started.
    StartPlatform(ReadLongOptions(argc, argv));
    NoSound = false;
    // Fills SinTable, which BuildIntSines and DiamondFolds read during the precalculation.
    InitEngine();
    ForgetXmsManager();
    if (Options().stats) {
        EnablePartStats();
        // The report hangs on the program's exit because RunDemo has no code after the end screen
        // that could write it.
        AddExitHandler(ReportPartStats);
    }

    WriteArgumentCount(argc);
    ReadOptions(argc, argv);
    RequireDisplayOrHalt();
    MakePrivateTempDirIfNeeded();
    // The directory must be settled before the files are written: set-up then loads kule.vex from
    // it and the precalculation font2.pcx.
    ExtractFiles();

    RunSetup();
    Precalculate();
    RunPartSequence();
    // The recording has to be finished here, since EndScreen does not return.
    FinishRecording();
    EndScreen();
}
