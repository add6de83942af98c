// The show's outputs by role, each a struct of callbacks with its name, in
// one table: the video outputs (the window, the terminal, none, the page's
// canvas), of which one shows the frames in graphics mode, and the
// recording, which takes every presented frame. Only platform/ and its
// tests use it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/frame_watch.h"

struct RunSettings;

enum class OutputRole {
    Video,  // chosen by --video=NAME; shows the frames while graphics mode lasts
    Recording,  // chosen by --record; takes every presented frame
};

// Every callback may be nullptr, meaning there is nothing to do.
struct Output {
    // The name the table knows it by: the NAME of --video=NAME, or "record".
    const char* name = nullptr;
    OutputRole role = OutputRole::Video;
    // Hands over the run's settings when the platform starts, before any
    // text is written (the recording is set up here).
    void (*start)(const RunSettings& settings) = nullptr;
    // Whether the output can work on this machine, asked once right after
    // the original option loop: the window needs a real display.
    bool (*ready)() = nullptr;
    // Graphics mode begins: the window opens, the terminal's alternate
    // screen is taken. False, after one line on the console saying why, when
    // it cannot. A video output without open shows nothing (--video=none).
    bool (*open)() = nullptr;
    // One presented frame: shown by the video output while it is open, taken
    // by the recording always.
    void (*show)(const PresentedFrame& frame) = nullptr;
    // After each frame shown and while a key is waited for: the window's key
    // presses and close button into the key queue.
    void (*pump)() = nullptr;
    // Text mode again: the window closes, the terminal is given back.
    void (*close)() = nullptr;
    // The show is over, before the end screen: the recording completes its
    // file.
    void (*finish)() = nullptr;
    // The program ends: the backend shuts down (the window's video system).
    // Called for every output of the table, whether it was started or not.
    void (*stop)() = nullptr;
    // Frames drawn whole since the start, for an output that may skip frames
    // (the terminal draws only the newest); the report shows them.
    std::uint64_t (*framesDrawn)() = nullptr;
};

// The outputs this build has (the native set, or the page's).
std::span<const Output* const> OutputTable();
// The output of that role and name in the table; nullptr when there is none.
const Output* FindOutput(OutputRole role, std::string_view name);
// The video output that shows nothing: frames go to the watchers, the
// recording and the clock only.
extern const Output NullOutput;

// Closes what the video output shows and chooses another; hands it no
// settings.
void SelectVideoOutput(const Output& output);
const Output& VideoOutput();
// The recording that takes the frames from now on; nullptr for none.
void SelectRecordingOutput(const Output* output);
bool WindowIsOpen();
void PumpWindowEvents();
// Closes the window and stops every output of the table.
void ShutDownVideo();
