#include "driver/startup.h"

#include <cstdio>

#include "driver/builtin_files.h"
#include "driver/command_line.h"
#include "driver/end_screen.h"
#include "driver/part_sequence.h"
#include "driver/precalculate.h"
#include "driver/program_icon.h"
#include "driver/run_setup.h"
#include "engine/engine_settings.h"
#include "gfx/block_store.h"
#include "parts/part_stats.h"
#include "platform/halt.h"
#include "platform/platform_start.h"
#include "platform/program_settings.h"
#include "platform/run_end.h"
#include "platform/system.h"
#include "platform/window_icon.h"
#include "sound/sound_setup.h"

namespace {

void ReportPartStats()
{
    WritePartStats(stderr);
}

}  // namespace

void RunDemo(int argc, char** argv)
{
    ReopenClosedStandardHandles();
    const RunSettings settings = ReadLongOptions(argc, argv);
    KeepDriverSettings(settings);
    CardChoice = settings.card;
    StartPlatform(settings);
    SetWindowIcon(ProgramIconPixels, ProgramIconSide);
    NoSound = false;
    InitEngine();
    ForgetXmsManager();
    if (settings.stats) {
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
    FinishOutputs();
    // An output that failed has said so and asked the run to end: no end
    // screen then.
    if (RunEndRequested()) Halt(RunExitCode(0));
    EndScreen();
}
