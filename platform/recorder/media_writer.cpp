/*
 * Codes pictures and sound and writes them interleaved into one container file. Open builds the
 * muxer, the encoders and the file header; each WriteFrame then codes one picture, followed by the
 * samples that end with it; Finish drains what the encoders hold and completes the file. Pictures
 * go straight through video_ or, for zmbv, through groups_, whose late packets make their samples
 * wait in pendingSamples_. Sound passes the resampler and a FIFO that cuts it into the encoder's
 * frame size. Packets of both kinds leave through packet_ and WritePacket, so the calls must not
 * overlap.
 */
#include "platform/recorder/media_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <sched.h>
#include <algorithm>
#include <string_view>

#include "platform/recorder/av_error.h"
#include "platform/recorder/group_encoder.h"

namespace {

constexpr int Channels = 2;
// The archive's groups of pictures, each from a key frame on, coded side
// by side (ZMBV has no threads of its own), one encoder for each core the
// program may use, up to a few: each holds a group of pictures waiting.
constexpr int ArchiveGroupFrames = 120;
constexpr int MostArchiveEncoders = 4;

// Counts the cores this process may run on, not those the machine has: 16 give 4 encoders, 1 gives
// 1. When the mask cannot be read it settles for 2.
int ArchiveEncoders()
{
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 2;
    return std::clamp(CPU_COUNT(&cpus), 1, MostArchiveEncoders);
}

// Follows libav's rule that a negative code is an error. True means failure, so that calls chain
// with ||, and error changes in that case only.
bool Failed(int code, std::string_view what, std::string& error)
{
    if (code >= 0) return false;
    error = std::string(what) + ": " + AvErrorText(code);
    return true;
}

bool Supports(const AVCodec* codec, AVPixelFormat format)
{
    for (const AVPixelFormat* f = codec->pix_fmts; f != nullptr && *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == format) return true;
    }
    return false;
}

// Signed 16-bit when the encoder takes it, so nothing is converted;
// otherwise the encoder's own first choice.
AVSampleFormat SampleFormatFor(const AVCodec* codec)
{
    if (codec->sample_fmts == nullptr) return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_S16) return *f;
    }
    return codec->sample_fmts[0];
}

// Settings that trade speed for size where the encoder has a choice, each
// measured on two cores (the README gives the figures): the quality stays
// constant, the speed as near real time or beyond as the codec goes.
void TuneVideo(AVCodecContext* context, std::string_view codec)
{
    if (codec == "libx264") {
        // Chosen by measurement over the whole show at 1600 x 1200 (the
        // README's table): the fastest preset, which alone keeps two cores
        // ahead of real time, with the arithmetic coder and two B-frames
        // put back, which cost little time and save a fifth of the bits.
        av_opt_set(context->priv_data, "preset", "ultrafast", 0);
        av_opt_set(context->priv_data, "crf", "18", 0);
        av_opt_set(context->priv_data, "x264-params", "cabac=1:bframes=2:b-adapt=0", 0);
    } else if (codec == "libvpx-vp9") {
        // The real-time mode at its fastest, rows and four tile columns
        // in parallel: the "good" mode ran at a tenth of real time.
        context->bit_rate = 0;
        av_opt_set(context->priv_data, "crf", "31", 0);
        av_opt_set(context->priv_data, "deadline", "realtime", 0);
        av_opt_set(context->priv_data, "cpu-used", "8", 0);
        av_opt_set(context->priv_data, "row-mt", "1", 0);
        // A base-2 logarithm: 2 stands for four columns.
        av_opt_set(context->priv_data, "tile-columns", "2", 0);
    } else if (codec == "zmbv") {
        // A key at each group's start (libavcodec's ZMBV counts
        // keyint_min); between them only the blocks that changed.
        context->gop_size = ArchiveGroupFrames;
        // Must equal the group length given to GroupEncoder, which fails a packet whose key flag
        // does not fall on a group's start.
        context->keyint_min = ArchiveGroupFrames;
        // Blocks looked for one pixel around only, and zlib's fastest
        // level: the default level made the file 4 % smaller at half the
        // speed, a search of eight pixels cost ten times the time.
        context->me_range = 1;
        context->compression_level = 1;
    } else if (codec == "ffv1") {
        // Version 3 codes slices in parallel.
        context->level = 3;
        av_opt_set(context->priv_data, "slicecrc", "1", 0);
    }
}

int AudioBitRate(std::string_view codec)
{
    if (codec == "aac") return 192000;
    if (codec == "libopus") return 128000;
    return 0;
}

}  // namespace

MediaWriter::MediaWriter() = default;

MediaWriter::~MediaWriter()
{
    // First, because it joins the worker threads before the rest is taken apart. Open may have
    // stopped anywhere, so the members below can still be null.
    groups_.reset();
    if (fileOpen_) avio_closep(&container_->pb);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_free_context(container_);
    swr_free(&resampler_);
    if (fifo_ != nullptr) av_audio_fifo_free(fifo_);
    av_frame_free(&audioFrame_);
    av_packet_free(&packet_);
}

bool MediaWriter::Open(const RecordingFormat& format, const std::string& path, int width, int height,
                       int framesPerSecond, int samplesPerSecond, std::string& error)
{
    const std::string container(format.container);
    if (Failed(avformat_alloc_output_context2(&container_, nullptr, container.c_str(), path.c_str()),
               "no " + container + " muxer", error)) {
        return false;
    }
    packet_ = av_packet_alloc();
    audioFrame_ = av_frame_alloc();
    if (packet_ == nullptr || audioFrame_ == nullptr) {
        error = "out of memory";
        return false;
    }
    // Both encoders open before path is touched, so a missing codec fails without opening the
    // file; the header needs the parameters of both streams, so it comes last.
    if (!OpenVideo(format, width, height, framesPerSecond, error)) return false;
    if (!OpenAudio(format, samplesPerSecond, error)) return false;
    if (Failed(avio_open(&container_->pb, path.c_str(), AVIO_FLAG_WRITE), path, error)) return false;
    fileOpen_ = true;
    AVDictionary* options = nullptr;
    // The index first, so that the file plays while it downloads.
    if (container == "mp4") av_dict_set(&options, "movflags", "+faststart", 0);
    // The muxer may replace the streams' time bases here, which is why WritePacket rescales each
    // packet.
    const int written = avformat_write_header(container_, &options);
    av_dict_free(&options);
    return !Failed(written, "cannot write the header", error);
}

bool MediaWriter::OpenVideo(const RecordingFormat& format, int width, int height, int framesPerSecond,
                            std::string& error)
{
    const std::string name(format.videoCodec);
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (codec == nullptr) {
        error = "no " + name + " encoder";
        return false;
    }
    // The frames as made where the encoder takes them, then RGB, then YUV.
    const bool indexed = Supports(codec, AV_PIX_FMT_PAL8);
    const bool rgb = indexed || Supports(codec, AV_PIX_FMT_0RGB32);
    // zmbv takes the palette picture, ffv1 RGB, and libx264 neither, so it gets YUV with colour at
    // half the resolution each way.
    pictureFormat_ = indexed ? AV_PIX_FMT_PAL8 : rgb ? AV_PIX_FMT_0RGB32 : AV_PIX_FMT_YUV420P;
    videoStream_ = avformat_new_stream(container_, nullptr);
    if (videoStream_ == nullptr) {
        error = "out of memory";
        return false;
    }
    const bool grouped = name == "zmbv";
    std::vector<AVCodecContext*> encoders;
    for (int i = 0; i < (grouped ? ArchiveEncoders() : 1); ++i) {
        AVCodecContext* encoder = OpenVideoEncoder(codec, width, height, framesPerSecond, error);
        if (encoder == nullptr) {
            for (AVCodecContext* opened : encoders) avcodec_free_context(&opened);
            return false;
        }
        encoders.push_back(encoder);
    }
    // Kept apart, since the contexts go to groups_ and its packets are still timed in this base.
    videoTimeBase_ = encoders[0]->time_base;
    videoStream_->time_base = encoders[0]->time_base;
    videoStream_->avg_frame_rate = encoders[0]->framerate;
    videoStream_->sample_aspect_ratio = encoders[0]->sample_aspect_ratio;
    // Read before the contexts are moved away, but judged at the end, when groups_ or video_ owns
    // them and a failure leaks nothing.
    const int parameters = avcodec_parameters_from_context(videoStream_->codecpar, encoders[0]);
    if (grouped) {
        groups_ = std::make_unique<GroupEncoder>();
        groups_->Start(std::move(encoders), ArchiveGroupFrames);
    } else {
        video_ = encoders[0];
    }
    return !Failed(parameters, name, error);
}

AVCodecContext* MediaWriter::OpenVideoEncoder(const AVCodec* codec, int width, int height, int framesPerSecond,
                                              std::string& error)
{
    AVCodecContext* video = avcodec_alloc_context3(codec);
    if (video == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    video->width = width;
    video->height = height;
    video->pix_fmt = pictureFormat_;
    video->time_base = AVRational{1, framesPerSecond};
    video->framerate = AVRational{framesPerSecond, 1};
    // The raw frame keeps the VGA's tall pixels: players show it 4:3.
    const bool raw = width == 320 && height == 200;
    // 320 x 5/6 is 266.67, and 266.67 to 200 is 4 to 3.
    video->sample_aspect_ratio = raw ? AVRational{5, 6} : AVRational{1, 1};
    video->color_primaries = AVCOL_PRI_BT709;
    // These fields label the picture for players and convert nothing: RGB has the full range and
    // the sRGB curve, YUV the BT.709 matrix and video range.
    if (pictureFormat_ != AV_PIX_FMT_YUV420P) {
        video->colorspace = AVCOL_SPC_RGB;
        video->color_range = AVCOL_RANGE_JPEG;
        video->color_trc = AVCOL_TRC_IEC61966_2_1;
    } else {
        video->colorspace = AVCOL_SPC_BT709;
        video->color_range = AVCOL_RANGE_MPEG;
        video->color_trc = AVCOL_TRC_BT709;
    }
    video->thread_count = 0;
    // Containers such as MP4 keep the codec's headers once in the file's own header; the flag
    // counts only when set before avcodec_open2.
    if (container_->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    TuneVideo(video, codec->name);
    // Freeing sets video to nullptr, which is then the failure the caller sees.
    if (Failed(avcodec_open2(video, codec, nullptr), codec->name, error)) avcodec_free_context(&video);
    return video;
}

bool MediaWriter::OpenAudio(const RecordingFormat& format, int samplesPerSecond, std::string& error)
{
    const std::string name(format.audioCodec);
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (codec == nullptr) {
        error = "no " + name + " encoder";
        return false;
    }
    audioStream_ = avformat_new_stream(container_, nullptr);
    audio_ = avcodec_alloc_context3(codec);
    if (audioStream_ == nullptr || audio_ == nullptr) {
        error = "out of memory";
        return false;
    }
    audio_->sample_rate = samplesPerSecond;
    audio_->sample_fmt = SampleFormatFor(codec);
    av_channel_layout_default(&audio_->ch_layout, Channels);
    audio_->time_base = AVRational{1, samplesPerSecond};
    audio_->bit_rate = AudioBitRate(name);
    if (container_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (Failed(avcodec_open2(audio_, codec, nullptr), name, error)) return false;
    audioStream_->time_base = audio_->time_base;
    if (Failed(avcodec_parameters_from_context(audioStream_->codecpar, audio_), name, error)) return false;

    // Rate and channels are the same on both sides, so it changes just the sample format and gives
    // one sample out for each one in.
    if (Failed(swr_alloc_set_opts2(&resampler_, &audio_->ch_layout, audio_->sample_fmt, samplesPerSecond,
                                   &audio_->ch_layout, AV_SAMPLE_FMT_S16, samplesPerSecond, 0, nullptr),
               "libswresample", error) ||
        Failed(swr_init(resampler_), "libswresample", error)) {
        return false;
    }
    // A frame_size of 0 means that the encoder takes any number of samples, as PCM does; 1024 is
    // then the portion. The FIFO grows when needed, so this is just its first size.
    const int frameSize = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    fifo_ = av_audio_fifo_alloc(audio_->sample_fmt, Channels, frameSize);
    if (fifo_ == nullptr) {
        error = "out of memory";
        return false;
    }
    return true;
}

bool MediaWriter::WriteFrame(AVFrame* picture, const std::int16_t* samples, int sampleFrames, std::string& error)
{
    picture->pts = videoFrames_;
    if (groups_ != nullptr) {
        if (!groups_->Send(picture, error)) return false;
        ++videoFrames_;
        // The samples go in after their picture's packet, as below.
        pendingSamples_.emplace_back(samples, samples + 2 * std::max(sampleFrames, 0));
        return WriteGroupPackets(false, error);
    }
    if (!Encode(video_, videoStream_, picture, error)) return false;
    ++videoFrames_;
    return AddSamples(samples, sampleFrames, error);
}

// Writes each packet that Receive has ready, in picture order, followed by that picture's samples.
// With wait it goes on until all pictures sent are written. pendingSamples_ holds one entry,
// perhaps empty, for each picture sent and not yet received, so front() finds one.
bool MediaWriter::WriteGroupPackets(bool wait, std::string& error)
{
    for (;;) {
        switch (groups_->Receive(packet_, wait, error)) {
        case GroupEncoder::Result::Failed:
            return false;
        case GroupEncoder::Result::NotReady:
            return true;
        case GroupEncoder::Result::Packet:
            break;
        }
        if (!WritePacket(videoStream_, videoTimeBase_, error)) return false;
        const std::vector<std::int16_t> samples = std::move(pendingSamples_.front());
        pendingSamples_.pop_front();
        if (!AddSamples(samples.data(), static_cast<int>(samples.size() / 2), error)) return false;
    }
}

// Converts the samples, queues them and codes as many whole encoder frames as the queue holds.
// With 800 for a picture (48000 at 60 a second) and frames of 1024, the first call codes none; the
// second has 1600, codes one and leaves 576.
bool MediaWriter::AddSamples(const std::int16_t* samples, int sampleFrames, std::string& error)
{
    if (sampleFrames <= 0) return true;
    std::uint8_t** converted = nullptr;
    if (Failed(av_samples_alloc_array_and_samples(&converted, nullptr, Channels, sampleFrames, audio_->sample_fmt, 0),
               "out of memory", error)) {
        return false;
    }
    const std::uint8_t* input = reinterpret_cast<const std::uint8_t*>(samples);
    int result = swr_convert(resampler_, converted, sampleFrames, &input, sampleFrames);
    if (result >= 0) result = av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted), result);
    // The sample data and the array of plane pointers are two allocations, and the array is needed
    // to reach the data, so it goes last. Both are freed before result is judged.
    av_freep(&converted[0]);
    av_freep(&converted);
    if (Failed(result, "libswresample", error)) return false;

    const int frameSize = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    while (av_audio_fifo_size(fifo_) >= frameSize) {
        if (!EncodeAudio(frameSize, error)) return false;
    }
    return true;
}

bool MediaWriter::EncodeAudio(int frames, std::string& error)
{
    // The encoder may still hold the last buffer, so the frame lets go of it and gets a new one
    // instead of being filled again.
    av_frame_unref(audioFrame_);
    audioFrame_->nb_samples = frames;
    audioFrame_->format = audio_->sample_fmt;
    audioFrame_->sample_rate = audio_->sample_rate;
    if (Failed(av_channel_layout_copy(&audioFrame_->ch_layout, &audio_->ch_layout), "out of memory", error) ||
        Failed(av_frame_get_buffer(audioFrame_, 0), "out of memory", error)) {
        return false;
    }
    if (Failed(av_audio_fifo_read(fifo_, reinterpret_cast<void**>(audioFrame_->data), frames), "audio", error)) {
        return false;
    }
    // In samples, as the time base is one over the rate: frames of 1024 get 0, 1024, 2048.
    audioFrame_->pts = audioSamples_;
    audioSamples_ += frames;
    return Encode(audio_, audioStream_, audioFrame_, error);
}

// Sends one frame, or nullptr to drain the encoder, and writes each packet that comes out. EAGAIN
// means it wants more input, EOF that it is drained; both are success. Emptying it each time keeps
// the next send from being refused.
bool MediaWriter::Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error)
{
    if (Failed(avcodec_send_frame(codec, frame), codec->codec->name, error)) return false;
    for (;;) {
        const int received = avcodec_receive_packet(codec, packet_);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
        if (Failed(received, codec->codec->name, error)) return false;
        if (!WritePacket(stream, codec->time_base, error)) return false;
    }
}

bool MediaWriter::WritePacket(AVStream* stream, AVRational timeBase, std::string& error)
{
    // From encoder ticks to stream ticks: with 1/60 and 1/15360, pts 3 becomes 768.
    av_packet_rescale_ts(packet_, timeBase, stream->time_base);
    packet_->stream_index = stream->index;
    // Takes over the packet's data and leaves packet_ blank for reuse; the muxer holds packets
    // back until it can order the streams by time.
    return !Failed(av_interleaved_write_frame(container_, packet_), "cannot write", error);
}

bool MediaWriter::Finish(std::string& error)
{
    // First, because the remaining pictures bring the last samples into the FIFO.
    if (groups_ != nullptr && !WriteGroupPackets(true, error)) return false;
    const int rest = av_audio_fifo_size(fifo_);
    // What is left is shorter than a full frame, which encoders with a fixed frame size accept for
    // the last one only.
    if (rest > 0 && !EncodeAudio(rest, error)) return false;
    if (!Encode(audio_, audioStream_, nullptr, error)) return false;
    if (video_ != nullptr && !Encode(video_, videoStream_, nullptr, error)) return false;
    if (Failed(av_write_trailer(container_), "cannot finish the file", error)) return false;
    // A write error stays recorded in pb and may not show in the trailer's result; avio_closep
    // clears pb, so it is read before.
    const int ioError = container_->pb->error;
    fileOpen_ = false;
    const int closed = avio_closep(&container_->pb);
    return !Failed(ioError < 0 ? ioError : closed, "cannot write", error);
}
