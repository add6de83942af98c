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
#include "platform/usage_text.h"
#include "sound/sound_setup.h"

namespace {

void ReportPartStats()
{
    WritePartStats(stderr);
}

// The long options of this build are read before anything starts: a
// mistake or a question for usage ends the program at once.
PlatformOptions ReadLongOptions(int argc, char** argv)
{
    const PlatformOptions options = ParsePlatformOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "demo: %s\n%s\n", options.error.c_str(), std::string(TryHelpLine()).c_str());
        std::exit(2);
    }
    if (!options.part.empty() && !EffectIndex(options.part)) {
        std::fprintf(stderr, "demo: \"--part=%s\": the effects are %s, or 1 to 9\n", options.part.c_str(),
                     EffectNames().c_str());
        std::exit(2);
    }
    if (options.help) {
        std::printf("%s", UsageText().c_str());
        std::exit(0);
    }
    if (options.version) {
        std::printf("demo (Vortan PI-mode) 3.1415\n");
        std::exit(0);
    }
    if (!options.recordFile.empty()) {
        const std::string refusal = RecordingRefusal(options.recordFile);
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
    StartPlatform(ReadLongOptions(argc, argv));
    NoSound = false;
    InitEngine();
    ForgetXmsManager();
    if (Options().stats) {
        EnablePartStats();
        AddExitHandler(ReportPartStats);
    }

    WriteArgumentCount(argc);
    ReadOptions(argc, argv);
    RequireDisplayOrHalt();
    MakePrivateTempDirIfNeeded();
    ExtractFiles();

    RunSetup();
    Precalculate();
    RunPartSequence();
    FinishRecording();
    EndScreen();
}
