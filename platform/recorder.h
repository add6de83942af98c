// Recording the show to a video file (--record=FILE): every presented frame
// and the song's samples of each frame, encoded on threads of their own
// while the effects go on rendering. The file's extension chooses the
// container and the codecs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/crt_monitor.h"
#include "platform/frame_watch.h"

// The extensions that can be recorded with the installed libraries, as
// ".mp4 (H.264 and AAC)", joined with commas.
std::string SupportedRecordingFormats();
// Why FILE cannot be recorded (an unknown extension, a codec the installed
// libraries lack, a size given that the format does not record, a
// directory that takes no new file, a look other than sharp for a format
// that keeps the frames as made), in words that name the file; empty when
// it can. Leaves nothing behind.
std::string RecordingRefusal(std::string_view file, std::uint32_t width, std::uint32_t height, bool sizeGiven,
                             Look look = Look::Sharp);

struct RecordingSettings {
    std::string file;
    // Five times across and six down: the VGA's tall pixels square, each
    // a block of whole output pixels.
    std::uint32_t width = 1600;  // even
    std::uint32_t height = 1200;  // even
    std::uint32_t framesPerSecond = 60;
    bool sizeGiven = false;  // by --record-size; else a format of one size records at that
    Look look = Look::Sharp;  // the monitor's picture at the recording's size, unless 320 x 200
};
constexpr int RecordingSampleRate = 48000;

// From the first presented frame on, frames and sound go to a file beside
// FILE; nothing is written before. The kit mixes for the recording from its
// next start.
void StartRecording(const RecordingSettings& settings);
// Takes each presented frame, with the song's samples for it, while a
// recording is under way.
void RecordFrame(const PresentedFrame& frame);
// Ends the recording: the last frames encoded, the file completed and
// renamed to FILE, one summary line on standard error at the program's
// end. A recording that fails, here or at a frame, says so in one line,
// leaves no file and asks the run to end with exit code 1. So does a
// program that ends before the recording is finished, started or not
// (an end code of its own other than 0 stays as it is).
void FinishRecording();
