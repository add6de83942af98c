// The kinds of file a recording can be: container and codecs by extension.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_RECORDER
#error "platform/recorder/ is the recorder's own: other code includes platform/recorder.h"
#endif

#include <span>
#include <string_view>

struct RecordingFormat {
    std::string_view extension;  // ".mp4"
    std::string_view container;  // libavformat's name of the muxer
    std::string_view videoCodec;  // libavcodec's names of the encoders
    std::string_view audioCodec;
    std::string_view description;  // "H.264 and AAC"
    // The one size the format records (the archive's frames as made), or
    // 0 x 0 for any.
    int onlyWidth = 0, onlyHeight = 0;
};

std::span<const RecordingFormat> RecordingFormats();
// The format for the file's extension, matched without regard to case;
// nullptr for any other.
const RecordingFormat* FindRecordingFormat(std::string_view file);
// The installed libraries have its muxer and both encoders.
bool FormatAvailable(const RecordingFormat& format);
