// The presented frame as the output's picture: enlarged by whole factors
// with nearest sampling, then, unless those factors fill it exactly (1600 x
// 1200 is five across and six down), scaled linearly into the largest 4:3
// rectangle of the output, black around it, and converted to the encoder's
// pixel format, all by libswscale. An output of exactly 320 x 200 takes
// the frame as it is; in 8-bit indices, the indices and the palette. With
// a CRT look any other size is the monitor's picture at that size, only
// converted to the pixel format.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_RECORDER
#error "platform/recorder/ is the recorder's own: other code includes platform/recorder.h"
#endif

#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "platform/crt_monitor.h"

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
    bool Open(int width, int height, AVPixelFormat format, Look look = Look::Sharp);
    // The presented frame into frame, which has the output's size and
    // format and is writable: the 320 x 200 pixels of 0x00RRGGBB as shown,
    // or in 8-bit indices the indices and their 768-byte 6-bit palette.
    // colours: the 256 it is shown in, through which a monitor draws it.
    void Scale(const std::uint32_t* pixels, const std::uint8_t* screen, const std::uint8_t* palette,
               const std::uint32_t* colours, AVFrame* frame);

private:
    // The planes' pointers at the pixel (x, y), both even.
    void Offset(AVFrame* frame, int x, int y, std::uint8_t* planes[4]) const;
    void FillBlack(AVFrame* frame, int x, int y, int width, int height) const;
    void DrawMonitor(const std::uint8_t* screen, const std::uint32_t* colours, AVFrame* frame);

    struct SwsContext* enlarge_ = nullptr;  // nearest, whole factors
    // Linear, into the rectangle, and the pixel format; none when the
    // enlargement fills the rectangle.
    struct SwsContext* fit_ = nullptr;
    AVFrame* enlarged_ = nullptr;
    PictureRect rect_{};
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    // The CRT look: the monitor, its picture where it cannot go straight
    // into the frame, and for YUV the conversion at the same size.
    std::unique_ptr<CrtMonitor> monitor_;
    std::vector<std::uint32_t> monitorPicture_;
    struct SwsContext* convert_ = nullptr;
};
