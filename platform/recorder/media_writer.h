// The recording's file: one video and one audio stream, encoded and
// interleaved by libavcodec and libavformat. Used by one thread at a time.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_RECORDER
#error "platform/recorder/ is the recorder's own: other code includes platform/recorder.h"
#endif

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

#include "platform/recorder/recording_format.h"

class GroupEncoder;

class MediaWriter {
public:
    MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;
    // Frees everything; a file not finished stays as far as it was written.
    ~MediaWriter();

    // Opens both encoders and the file at path and writes the header.
    // samplesPerSecond is the audio's rate, stereo. False with the reason.
    bool Open(const RecordingFormat& format, const std::string& path, int width, int height, int framesPerSecond,
              int samplesPerSecond, std::string& error);
    // The pixel format the video encoder takes: 8-bit indices with their
    // palette for the archive's, RGB for the lossless codec, 4:2:0 YUV for
    // the others.
    AVPixelFormat PictureFormat() const { return pictureFormat_; }

    // One frame: its picture (pts is set here) and its interleaved signed
    // 16-bit stereo samples, any number.
    bool WriteFrame(AVFrame* picture, const std::int16_t* samples, int sampleFrames, std::string& error);
    // The encoders emptied, the trailer written (for .mp4 the index moved
    // to the front), the file closed.
    bool Finish(std::string& error);

    std::int64_t FramesWritten() const { return videoFrames_; }

private:
    bool OpenVideo(const RecordingFormat& format, int width, int height, int framesPerSecond, std::string& error);
    // One video encoder with the recording's settings, opened; nullptr
    // with the reason.
    struct AVCodecContext* OpenVideoEncoder(const struct AVCodec* codec, int width, int height, int framesPerSecond,
                                            std::string& error);
    bool OpenAudio(const RecordingFormat& format, int samplesPerSecond, std::string& error);
    // Interleaved signed 16-bit stereo samples into the audio encoder.
    bool AddSamples(const std::int16_t* samples, int sampleFrames, std::string& error);
    bool EncodeAudio(int frames, std::string& error);
    // Sends a frame (nullptr: the end) and writes every packet that comes out.
    bool Encode(struct AVCodecContext* codec, struct AVStream* stream, AVFrame* frame, std::string& error);
    // Writes the groups' packets that are coded, in order, each followed
    // by its frame's samples; with wait, every one sent.
    bool WriteGroupPackets(bool wait, std::string& error);
    // packet_, in timeBase, into the file as stream's.
    bool WritePacket(struct AVStream* stream, AVRational timeBase, std::string& error);

    struct AVFormatContext* container_ = nullptr;
    struct AVCodecContext* video_ = nullptr;  // unless the video is coded in groups
    std::unique_ptr<GroupEncoder> groups_;
    std::deque<std::vector<std::int16_t>> pendingSamples_;  // of the frames sent to groups_ and not yet written
    AVRational videoTimeBase_{1, 1};
    struct AVCodecContext* audio_ = nullptr;
    struct AVStream* videoStream_ = nullptr;
    struct AVStream* audioStream_ = nullptr;
    struct SwrContext* resampler_ = nullptr;
    struct AVAudioFifo* fifo_ = nullptr;
    AVFrame* audioFrame_ = nullptr;
    struct AVPacket* packet_ = nullptr;
    AVPixelFormat pictureFormat_ = AV_PIX_FMT_NONE;
    std::int64_t videoFrames_ = 0;
    std::int64_t audioSamples_ = 0;
    bool fileOpen_ = false;
};
