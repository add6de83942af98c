// The archive's video coded in groups on several encoders: the packets
// come back in the pictures' order, each group from a key frame, and a
// player's single decoder gives back every picture as it was sent.
#include "platform/recorder/group_encoder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Width = 64, Height = 48;

// The indices lie row by row without padding, one byte a pixel, and the palette has 256 entries of
// 0xAARRGGBB.
struct Picture {
    std::vector<std::uint8_t> indices;
    std::vector<std::uint32_t> palette;
};

// A pattern that moves a pixel a picture, so that blocks are found moved,
// a noisy corner, and a palette that changes only now and then.
Picture MakePicture(int n)
{
    Picture picture{std::vector<std::uint8_t>(Width * Height), std::vector<std::uint32_t>(256)};
    // The noise depends on n alone, so MakePicture(n) gives the same picture each time. The
    // decoding check relies on this to rebuild what was sent instead of keeping it.
    std::uint32_t seed = 977u * static_cast<std::uint32_t>(n) + 1;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const bool noisy = x < 16 && y < 16;
            // Outside the corner a pixel depends on x + n, so the pattern moves left: x = 20 in
            // picture 0 and x = 19 in picture 1 both give 20 / 4 * 16 = 80 plus the row's part.
            // Values above 255 wrap in the cast.
            picture.indices[static_cast<std::size_t>(y * Width + x)] =
                static_cast<std::uint8_t>(noisy ? seed >> 24 : (x + n) / 4 * 16 + y / 8);
        }
    }
    // Integer division keeps one palette for five pictures: 0 to 4 share the first, 5 to 9 the
    // next. For the highest entries the sum carries into the top byte, where the OR keeps it at
    // 0xFF.
    for (std::uint32_t i = 0; i < 256; ++i) picture.palette[i] = 0xFF000000u | (i * 0x010203u + n / 5 * 0x1111u);
    return picture;
}

// The caller owns the frame and frees it with av_frame_free.
AVFrame* FrameOf(const Picture& picture, int n)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_PAL8;
    frame->width = Width;
    frame->height = Height;
    // The format and the size must be set before this call, which works out the planes from them.
    if (av_frame_get_buffer(frame, 0) < 0) return nullptr;
    for (int y = 0; y < Height; ++y) {
        // Rows are copied one at a time because linesize may be wider than the picture for
        // alignment.
        std::memcpy(frame->data[0] + y * frame->linesize[0], picture.indices.data() + y * Width, Width);
    }
    // In PAL8 the second plane is the palette: 256 entries of four bytes.
    std::memcpy(frame->data[1], picture.palette.data(), 1024);
    // The picture's number serves as its timestamp, and the packets' order is checked by it later.
    frame->pts = n;
    return frame;
}

// Returns null if the codec does not open, since avcodec_free_context also clears the pointer.
AVCodecContext* ZmbvEncoder(int keyInterval)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ZMBV);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = Width;
    encoder->height = Height;
    encoder->pix_fmt = AV_PIX_FMT_PAL8;
    encoder->time_base = AVRational{1, 60};
    // The shortest and longest distance between keys are set alike, to ask for a fixed spacing.
    encoder->keyint_min = keyInterval;
    encoder->gop_size = keyInterval;
    encoder->me_range = 2;
    if (avcodec_open2(encoder, codec, nullptr) < 0) avcodec_free_context(&encoder);
    return encoder;
}

std::vector<AVCodecContext*> ZmbvEncoders(int count, int keyInterval)
{
    std::vector<AVCodecContext*> encoders;
    for (int i = 0; i < count; ++i) encoders.push_back(ZmbvEncoder(keyInterval));
    return encoders;
}

TEST(GroupEncoder, PacketsComeInOrderEachGroupFromAKeyAndDecodeToEveryPictureSent)
{
    constexpr int Group = 4;
    // Five groups of four make 20, which leaves three pictures for the last.
    constexpr int Pictures = 23;  // the last group short
    for (const int workers : {1, 2, 3}) {
        SCOPED_TRACE(workers);
        std::vector<AVPacket*> packets;
        std::string error;
        {
            // This object is gone before decoding starts, so the packets kept must stay valid
            // without it.
            GroupEncoder groups;
            groups.Start(ZmbvEncoders(workers, Group), Group);
            AVPacket* packet = av_packet_alloc();
            // Takes packets until none is ready. With wait false it collects what is finished
            // between two sends; with wait true, after the last picture, it collects the rest. A
            // failed ASSERT here leaves the lambda only, not the test.
            auto receive = [&](bool wait) {
                for (;;) {
                    const GroupEncoder::Result result = groups.Receive(packet, wait, error);
                    ASSERT_NE(result, GroupEncoder::Result::Failed) << error;
                    if (result == GroupEncoder::Result::NotReady) return;
                    // The clone holds its own reference to the data, so the one packet can be
                    // blanked and filled again.
                    packets.push_back(av_packet_clone(packet));
                    av_packet_unref(packet);
                }
            };
            for (int n = 0; n < Pictures; ++n) {
                AVFrame* frame = FrameOf(MakePicture(n), n);
                ASSERT_TRUE(groups.Send(frame, error)) << error;
                // The encoder holds a reference: the picture, made writable
                // again as the pipeline does, may change at once.
                ASSERT_EQ(av_frame_make_writable(frame), 0);
                // If the encoder read these pixels only later without a reference of its own, the
                // decoded picture would be black index 0 and the comparison below would fail.
                std::memset(frame->data[0], 0, static_cast<std::size_t>(frame->linesize[0]) * Height);
                av_frame_free(&frame);
                receive(false);
            }
            receive(true);
            av_packet_free(&packet);
        }
        ASSERT_EQ(packets.size(), static_cast<std::size_t>(Pictures));

        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ZMBV);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        // There is no container here to supply the size, so it is set by hand.
        decoder->width = Width;
        decoder->height = Height;
        ASSERT_EQ(avcodec_open2(decoder, codec, nullptr), 0);
        AVFrame* decoded = av_frame_alloc();
        for (int n = 0; n < Pictures; ++n) {
            AVPacket* packet = packets[static_cast<std::size_t>(n)];
            EXPECT_EQ(packet->pts, n);
            EXPECT_EQ((packet->flags & AV_PKT_FLAG_KEY) != 0, n % Group == 0) << "picture " << n;
            ASSERT_EQ(avcodec_send_packet(decoder, packet), 0);
            ASSERT_EQ(avcodec_receive_frame(decoder, decoded), 0);
            const Picture sent = MakePicture(n);
            bool same = true;
            for (int y = 0; y < Height; ++y) {
                same = same &&
                    std::memcmp(decoded->data[0] + y * decoded->linesize[0], sent.indices.data() + y * Width, Width) ==
                        0;
            }
            EXPECT_TRUE(same) << "picture " << n << "'s indices";
            for (std::size_t i = 0; i < 256; ++i) {
                ASSERT_EQ(reinterpret_cast<const std::uint32_t*>(decoded->data[1])[i] & 0xFFFFFF,
                          sent.palette[i] & 0xFFFFFF)
                    << "picture " << n << "'s colour " << i;
            }
            av_frame_unref(decoded);
            // This frees the clone made while receiving. The vector still holds the old pointer,
            // so an entry must not be used again after its turn.
            av_packet_free(&packet);
        }
        av_frame_free(&decoded);
        avcodec_free_context(&decoder);
    }
}

TEST(GroupEncoder, AnEncoderWhoseKeysAreNotAtTheGroupsStartsFails)
{
    GroupEncoder groups;
    // Keys every three pictures, groups of four: the second group would
    // begin with a picture that refers to the one before it.
    groups.Start(ZmbvEncoders(2, 3), 4);
    std::string error;
    bool failed = false;
    AVPacket* packet = av_packet_alloc();
    // The failure may surface while sending or only while receiving, so this loop stops at the
    // first refusal and the next one runs only if there was none.
    for (int n = 0; n < 12 && !failed; ++n) {
        AVFrame* frame = FrameOf(MakePicture(n), n);
        failed = !groups.Send(frame, error);
        av_frame_free(&frame);
    }
    while (!failed) {
        const GroupEncoder::Result result = groups.Receive(packet, true, error);
        // With wait set, NotReady means that no packet is left to come; the assertion then ends a
        // loop that would otherwise never see a failure.
        ASSERT_NE(result, GroupEncoder::Result::NotReady) << "every picture came back";
        failed = result == GroupEncoder::Result::Failed;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    EXPECT_NE(error.find("key frames"), std::string::npos) << error;
}

}  // namespace
