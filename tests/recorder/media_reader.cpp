/*
 * Decodes a media file into plain vectors that tests can compare, and lists the boxes of an MP4
 * file. ReadMedia opens the container, copies the tags of its best video and audio streams, then
 * sends each of their packets to its decoder and empties that decoder through Drain. Drain hands
 * every frame to KeepPicture or KeepSamples, which turn it into 32-bit pixels or 16-bit stereo.
 * After the last packet both decoders are flushed, or the frames they still hold would be lost.
 * Mp4Boxes stands apart: it reads the box headers itself, without the libraries.
 */
#include "media_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

#include <fstream>

namespace {

// The libraries' name functions return null for a value they do not know, and a std::string must
// not be built from null.
std::string OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Owns the codec context, so each early return of ReadMedia frees it. Freeing is harmless when
// Open was not called and the pointer is still null.
struct Decoder {
    AVCodecContext* context = nullptr;
    ~Decoder() { avcodec_free_context(&context); }
    bool Open(const AVStream* stream)
    {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        context = avcodec_alloc_context3(codec);
        // The stream's parameters have to be copied before opening, because some codecs need the
        // extra data among them to start. With no decoder for the codec id, opening fails and the
        // result is false.
        return context != nullptr && avcodec_parameters_to_context(context, stream->codecpar) >= 0 &&
            avcodec_open2(context, codec, nullptr) >= 0;
    }
};

// The palette is stored even when a sink takes the picture, so a long run with a sink still
// collects 256 entries a picture for an indexed format.
void KeepPicture(const AVFrame* frame, VideoTrack& video, const PictureSink& sink)
{
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(frame->width) *
                                       static_cast<std::size_t>(frame->height));
    const bool rgb = frame->format == AV_PIX_FMT_0RGB32;
    for (int y = 0; y < frame->height; ++y) {
        const std::uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < frame->width; ++x) {
            std::uint32_t value = row[x];
            // The bytes lie blue, green, red, unused in memory on a little-endian machine: 0x30,
            // 0x20, 0x10 become 0x102030. For the other formats the first plane's byte is taken as
            // it is.
            if (rgb) value = (row[4 * x + 2] << 16 | row[4 * x + 1] << 8 | row[4 * x]);
            picture[static_cast<std::size_t>(y * frame->width + x)] = value;
        }
    }
    if (frame->format == AV_PIX_FMT_PAL8) {
        std::vector<std::uint32_t> palette(256);
        const auto* entries = reinterpret_cast<const std::uint32_t*>(frame->data[1]);
        for (std::size_t i = 0; i < 256; ++i) palette[i] = entries[i] & 0xFFFFFF;
        video.palettes.push_back(std::move(palette));
    }
    if (sink) {
        sink(picture);
    } else {
        video.pictures.push_back(std::move(picture));
    }
}

// The converter is passed by reference and made from the first frame's format, then used for the
// rest of the stream. Its input and output rates are equal, so the sound is never resampled.
void KeepSamples(AVFrame* frame, SwrContext*& converter, AudioTrack& audio)
{
    if (converter == nullptr) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        swr_alloc_set_opts2(&converter, &stereo, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        swr_init(converter);
    }
    const std::size_t at = audio.samples.size();
    // Room is made for the most the frame can give, two values for each sample time, and cut
    // afterwards to what arrived: 800 samples make 1600 values. On an error the vector goes back
    // to its former length.
    audio.samples.resize(at + 2 * static_cast<std::size_t>(frame->nb_samples));
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(audio.samples.data() + at)};
    const int got = swr_convert(converter, out, frame->nb_samples,
                                const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    audio.samples.resize(at + 2 * static_cast<std::size_t>(got < 0 ? 0 : got));
}

void Drain(Decoder& decoder, AVFrame* frame, MediaFile& media, SwrContext*& converter, bool video,
           const PictureSink& sink)
{
    // A packet may yield no frame or several. The loop ends on any negative result, whether the
    // decoder wants more input, is at its end or failed.
    while (avcodec_receive_frame(decoder.context, frame) >= 0) {
        if (video) {
            KeepPicture(frame, media.video, sink);
        } else {
            KeepSamples(frame, converter, media.audio);
        }
        av_frame_unref(frame);
    }
}

}  // namespace

// The ok flag is set only at the very end; on an early return it stays false and error tells why.
MediaFile ReadMedia(const std::string& path, const PictureSink& sink)
{
    MediaFile media;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input, nullptr) < 0) {
        media.error = "cannot open " + path;
        avformat_close_input(&input);
        return media;
    }
    media.container = input->iformat->name;
    // The duration counts in units of AV_TIME_BASE, a millionth of a second, so 2500000 gives 2.5.
    // An unknown duration is a negative value and becomes 0.
    media.seconds = input->duration > 0 ? static_cast<double>(input->duration) / AV_TIME_BASE : 0;
    const int videoIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    Decoder videoDecoder, audioDecoder;
    // Both streams are required: a file with pictures but no sound is reported as an error.
    if (videoIndex < 0 || audioIndex < 0 || !videoDecoder.Open(input->streams[videoIndex]) ||
        !audioDecoder.Open(input->streams[audioIndex])) {
        media.error = "no video and audio stream to decode";
        avformat_close_input(&input);
        return media;
    }
    const AVStream* v = input->streams[videoIndex];
    const AVCodecParameters* vp = v->codecpar;
    media.video.codec = avcodec_get_name(vp->codec_id);
    media.video.width = vp->width;
    media.video.height = vp->height;
    media.video.pixelFormat = OrEmpty(av_get_pix_fmt_name(static_cast<AVPixelFormat>(vp->format)));
    media.video.rateNumerator = v->r_frame_rate.num;
    media.video.rateDenominator = v->r_frame_rate.den;
    media.video.colourRange = OrEmpty(av_color_range_name(vp->color_range));
    media.video.colourSpace = OrEmpty(av_color_space_name(vp->color_space));
    media.video.primaries = OrEmpty(av_color_primaries_name(vp->color_primaries));
    media.video.transfer = OrEmpty(av_color_transfer_name(vp->color_trc));
    const AVRational aspect = av_guess_sample_aspect_ratio(input, input->streams[videoIndex], nullptr);
    media.video.aspectNumerator = aspect.num;
    media.video.aspectDenominator = aspect.den;
    const AVCodecParameters* ap = input->streams[audioIndex]->codecpar;
    media.audio.codec = avcodec_get_name(ap->codec_id);
    media.audio.sampleRate = ap->sample_rate;
    media.audio.channels = ap->ch_layout.nb_channels;

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* converter = nullptr;
    while (av_read_frame(input, packet) >= 0) {
        const bool video = packet->stream_index == videoIndex;
        // Packets of further streams get no decoder and are passed over.
        Decoder* decoder = video ? &videoDecoder : packet->stream_index == audioIndex ? &audioDecoder : nullptr;
        if (decoder != nullptr && avcodec_send_packet(decoder->context, packet) >= 0) {
            Drain(*decoder, frame, media, converter, video, sink);
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that no more input comes, so that it releases the frames it
    // kept back for reordering or delay.
    avcodec_send_packet(videoDecoder.context, nullptr);
    Drain(videoDecoder, frame, media, converter, true, sink);
    avcodec_send_packet(audioDecoder.context, nullptr);
    Drain(audioDecoder, frame, media, converter, false, sink);
    swr_free(&converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&input);
    media.ok = true;
    return media;
}

std::vector<std::string> Mp4Boxes(const std::string& path)
{
    std::vector<std::string> boxes;
    std::ifstream file(path, std::ios::binary);
    for (;;) {
        unsigned char header[16];
        if (!file.read(reinterpret_cast<char*>(header), 8)) break;
        // Box sizes are big-endian and include the header.
        std::uint64_t size = static_cast<std::uint64_t>(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
        std::uint64_t headerSize = 8;
        // A size of 1 means that the real one follows as 64 bits, which makes the header 16 bytes
        // long.
        if (size == 1) {
            if (!file.read(reinterpret_cast<char*>(header + 8), 8)) break;
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | header[i];
            headerSize = 16;
        }
        boxes.emplace_back(reinterpret_cast<char*>(header + 4), 4);
        // The name is already stored, so a last box of size 0, which runs to the end of the file,
        // is still listed. Going on with a size below the header's would seek backwards.
        if (size < headerSize) break;
        // A box of 32 bytes with a header of 8 is left by skipping 24. After a skip beyond the
        // end, the next read fails and ends the loop.
        file.seekg(static_cast<std::streamoff>(size - headerSize), std::ios::cur);
    }
    return boxes;
}
