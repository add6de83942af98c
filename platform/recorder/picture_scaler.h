// The presented frame as the output's picture: enlarged by whole factors
// with nearest sampling, then, unless those factors fill it exactly (1600 x
// 1200 is five across and six down), scaled linearly into the largest 4:3
// rectangle of the output, black around it, and converted to the encoder's
// pixel format, all by libswscale. An output of exactly 320 x 200 takes
// the frame as it is; in 8-bit indices, the indices and the palette.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct PictureRect {
    int x, y, width, height;
};
// The largest 4:3 rectangle inside width x height, centred, with even
// sides and offsets for the halved colour planes of 4:2:0.
PictureRect FourThreeRect(int width, int height);

class PictureScaler {
public:
    PictureScaler() = default;
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;
    ~PictureScaler();

    // format is AV_PIX_FMT_YUV420P, AV_PIX_FMT_0RGB32 or, at 320 x 200
    // only, AV_PIX_FMT_PAL8. False when libswscale cannot make the
    // conversion.
    bool Open(int width, int height, AVPixelFormat format);
    // The 320 x 200 indices and their 768-byte 6-bit palette, as presented,
    // into frame, which has the output's size and format and is writable.
    void Scale(const std::uint8_t* screen, const std::uint8_t* palette, AVFrame* frame);

private:
    // The planes' pointers at the pixel (x, y), both even.
    void Offset(AVFrame* frame, int x, int y, std::uint8_t* planes[4]) const;
    void FillBlack(AVFrame* frame, int x, int y, int width, int height) const;

    std::vector<std::uint32_t> pixels_;  // the frame in 0x00RRGGBB, as the window shows it
    struct SwsContext* enlarge_ = nullptr;  // nearest, whole factors
    // Linear, into the rectangle, and the pixel format; none when the
    // enlargement fills the rectangle.
    struct SwsContext* fit_ = nullptr;
    AVFrame* enlarged_ = nullptr;
    PictureRect rect_{};
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
};
