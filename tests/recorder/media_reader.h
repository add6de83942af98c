// Reads a recording back with libavformat and libavcodec, as a player
// would: the streams' codecs and tags, every decoded picture and sample.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct VideoTrack {
    std::string codec;
    int width = 0, height = 0;
    std::string pixelFormat;
    int rateNumerator = 0, rateDenominator = 0;  // the stream's frame rate
    std::string colourRange, colourSpace, primaries, transfer;
    int aspectNumerator = 0, aspectDenominator = 0;
    // Each decoded picture: RGB 0x00RRGGBB for RGB formats, the index for
    // 8-bit indexed ones, else the luma plane's bytes (one per pixel, row
    // by row).
    std::vector<std::vector<std::uint32_t>> pictures;
    // For indexed formats, each picture's palette: 256 of 0x00RRGGBB.
    std::vector<std::vector<std::uint32_t>> palettes;
};

struct AudioTrack {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved stereo, as decoded
};

struct MediaFile {
    bool ok = false;
    std::string error;
    std::string container;
    double seconds = 0;  // the container's duration
    VideoTrack video;
    AudioTrack audio;
};

// With a sink, each picture goes to it in order instead of into pictures
// (a long run at a large size would take gigabytes).
using PictureSink = std::function<void(const std::vector<std::uint32_t>& picture)>;
MediaFile ReadMedia(const std::string& path, const PictureSink& sink = {});

// The top-level box types of an MP4 file, in file order.
std::vector<std::string> Mp4Boxes(const std::string& path);
