/*
 * Brings the platform up for one run: outputs, clock, pacing, console mirror and raw input.
 * StartPlatform keeps its own copy of the settings and the recording output it chose, and the two
 * later calls work from that shared state. RequireDisplayOrHalt starts the terminal video from
 * those settings when the chosen video is not ready, and FinishOutputs ends the recording.
 * StartPlatform therefore has to come first.
 */
#include "platform/platform_start.h"

#include <unistd.h>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/frame_pacer.h"
#include "platform/halt.h"
#include "platform/kit.h"
#include "platform/output.h"
#include "platform/terminal.h"
#include "platform/timer.h"
#include "platform/xms_manager.h"

namespace {

struct StartedPlatform {
    RunSettings settings;
    // Null until StartPlatform has run, and after it when nothing is recorded.
    const Output* recording = nullptr;
};

StartedPlatform& Started()
{
    static StartedPlatform started;
    return started;
}

// The command line names only outputs that a build's table has.
const Output& ChosenOutput(OutputRole role, std::string_view name)
{
    const Output* output = FindOutput(role, name);
    if (output == nullptr) {
        WriteLine("This build has no output \"" + std::string(name) + "\".");
        // Must not return: the null pointer would be dereferenced below.
        Halt(2);
    }
    return *output;
}

void StartVideoOutput(const Output& video, const RunSettings& settings)
{
    SelectVideoOutput(video);
    if (video.start != nullptr) video.start(settings);
}

}  // namespace

void StartPlatform(const RunSettings& given)
{
    StartedPlatform& p = Started();
    p.settings = given;
    RunSettings& settings = p.settings;
    // A recording is made frame by frame: on the virtual clock, at 60
    // frames a second unless --clock=virtual:FPS says otherwise.
    if (!settings.recordFile.empty()) {
        settings.virtualClock = true;
        // The default 70 becomes 60 here, while --clock=virtual:50 keeps its 50. This precedes the
        // outputs' start, so they see the final rate.
        if (!settings.framesPerSecondGiven) settings.framesPerSecond = 60;
    }
    p.recording = settings.recordFile.empty() ? nullptr : &ChosenOutput(OutputRole::Recording, "record");
    if (p.recording != nullptr) p.recording->start(settings);
    SelectRecordingOutput(p.recording);
    StartVideoOutput(ChosenOutput(OutputRole::Video, settings.video), settings);
    if (settings.virtualClock) {
        UseVirtualClock(settings.framesPerSecond);
    } else {
        UseRealClock();
    }
    PaceFramesAt(settings.framesPerSecond);
    ShowFlashesGently(settings.gentle);
    KitTakeSettings(settings);
    SetXmsPoolKb(settings.xmsKb);
    SetConsoleMirror(isatty(STDOUT_FILENO) ? ConsoleMirror::Terminal : ConsoleMirror::Stream, STDOUT_FILENO);
    InstallTerminalGuards();
    // Raw input from the start keeps keys typed early, unechoed, for the menus.
    EnterRawInput();
}

void RequireDisplayOrHalt()
{
    const Output& video = VideoOutput();
    // An output without a ready check counts as ready.
    if (video.ready == nullptr || video.ready()) return;
    // With standard output piped or redirected there is no terminal to fall back to, so the run
    // ends with status 1.
    if (!isatty(STDOUT_FILENO)) {
        WriteNotice(NoDisplayMessage);
        Halt(1);
    }
    WriteNotice(PlayInTerminalMessage);
    StartVideoOutput(ChosenOutput(OutputRole::Video, "term"), Started().settings);
}

void FinishOutputs()
{
    const Output* recording = Started().recording;
    if (recording != nullptr && recording->finish != nullptr) recording->finish();
}
