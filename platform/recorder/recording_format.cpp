/*
 * Maps a file name's ending to a muxer and a pair of encoders from one fixed table, and asks the
 * FFmpeg libraries whether they have all three.
 */
#include "platform/recorder/recording_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr RecordingFormat Formats[] = {
    {".mp4", "mp4", "libx264", "aac", "H.264 and AAC"},
    {".mkv", "matroska", "ffv1", "flac", "FFV1 and FLAC, lossless"},
    {".webm", "webm", "libvpx-vp9", "libopus", "VP9 and Opus"},
    {".avi", "avi", "zmbv", "pcm_s16le", "ZMBV and PCM, the exact 8-bit frames", 320, 200},
};

bool EndsWithIgnoringCase(std::string_view text, std::string_view end)
{
    if (text.size() < end.size()) return false;
    // Only text is lowered, so end must already be in lower case, as the table's extensions are.
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::span<const RecordingFormat> RecordingFormats()
{
    return Formats;
}

const RecordingFormat* FindRecordingFormat(std::string_view file)
{
    for (const RecordingFormat& format : Formats) {
        // The strict size test turns down a bare extension: ".mp4" alone gives nullptr, "a.MP4"
        // the first entry.
        if (file.size() > format.extension.size() && EndsWithIgnoringCase(file, format.extension)) return &format;
    }
    return nullptr;
}

bool FormatAvailable(const RecordingFormat& format)
{
    // The copies into std::string supply the terminating null that a string_view does not promise.
    return av_guess_format(std::string(format.container).c_str(), nullptr, nullptr) != nullptr &&
        avcodec_find_encoder_by_name(std::string(format.videoCodec).c_str()) != nullptr &&
        avcodec_find_encoder_by_name(std::string(format.audioCodec).c_str()) != nullptr;
}
