#include "platform/recorder/picture_scaler.h"

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/display.h"
#include "platform/picture_shape.h"

namespace {

// The window's limit too: beyond it the linear step has nothing to smooth.
// A rectangle that whole factors fill exactly takes them, however large.
constexpr int MaxEnlargement = 8;
// The display's 0x00RRGGBB pixels as bytes in memory order.
constexpr AVPixelFormat ScreenFormat = AV_PIX_FMT_0RGB32;

// Rounds down to an even number but not below 2: 1441 becomes 1440, and 1 becomes 2.
int Even(long long value)
{
    return static_cast<int>(std::max(2LL, value / 2 * 2));
}

bool IsRgb(AVPixelFormat format)
{
    return format == ScreenFormat;
}

// RGB is full range; the encoders' YUV is BT.709 at video range.
void SetColourConversion(SwsContext* context, AVPixelFormat from, AVPixelFormat to)
{
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    // The zero is brightness; 1 << 16 is 1.0 in 16.16 fixed point, so contrast and saturation stay
    // unchanged.
    sws_setColorspaceDetails(context, coefficients, IsRgb(from) ? 1 : 0, coefficients, IsRgb(to) ? 1 : 0, 0, 1 << 16,
                             1 << 16);
}

}  // namespace

PictureRect FourThreeRect(int width, int height)
{
    const PictureBox box = LargestFourThreeBox(width, height);
    // The minimum matters for tiny outputs, where Even may have raised a side above the space
    // there is.
    PictureRect rect{0, 0, std::min(width, Even(box.width)), std::min(height, Even(box.height))};
    // Half the margin, rounded down to even: 854 x 480 holds a 640-wide picture, and of the 214
    // spare columns 106 go left and 108 right.
    rect.x = (width - rect.width) / 4 * 2;
    rect.y = (height - rect.height) / 4 * 2;
    return rect;
}

PictureScaler::~PictureScaler()
{
    sws_freeContext(enlarge_);
    sws_freeContext(fit_);
    sws_freeContext(convert_);
    av_frame_free(&enlarged_);
}

bool PictureScaler::Open(int width, int height, AVPixelFormat format, Look look)
{
    format_ = format;
    if (format == AV_PIX_FMT_PAL8) {
        rect_ = {0, 0, width, height};
        return width == ScreenWidth && height == ScreenHeight;
    }
    if (look != Look::Sharp && (width != ScreenWidth || height != ScreenHeight)) {
        rect_ = {0, 0, width, height};
        monitor_ = std::make_unique<CrtMonitor>(look);
        monitorPicture_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        if (IsRgb(format)) return true;
        convert_ =
            sws_getContext(width, height, ScreenFormat, width, height, format, SWS_POINT, nullptr, nullptr, nullptr);
        if (convert_ != nullptr) SetColourConversion(convert_, ScreenFormat, format);
        return convert_ != nullptr;
    }
    if (width == ScreenWidth && height == ScreenHeight) {
        rect_ = {0, 0, width, height};
        fit_ = sws_getContext(ScreenWidth, ScreenHeight, ScreenFormat, width, height, format, SWS_POINT, nullptr,
                              nullptr, nullptr);
        if (fit_ != nullptr) SetColourConversion(fit_, ScreenFormat, format);
        return fit_ != nullptr;
    }
    rect_ = FourThreeRect(width, height);
    const bool exact = rect_.width % ScreenWidth == 0 && rect_.height % ScreenHeight == 0;
    const int factorX = exact ? rect_.width / ScreenWidth
                              : std::clamp((rect_.width + ScreenWidth - 1) / ScreenWidth, 1, MaxEnlargement);
    const int factorY = exact ? rect_.height / ScreenHeight
                              : std::clamp((rect_.height + ScreenHeight - 1) / ScreenHeight, 1, MaxEnlargement);
    // The enlargement is made in the output's own format: converted once
    // at 320 x 200 and then only moved, a byte a sample, which keeps the
    // linear step, the costly one, small.
    const AVPixelFormat enlargedFormat = format;
    enlarge_ = sws_getContext(ScreenWidth, ScreenHeight, ScreenFormat, ScreenWidth * factorX, ScreenHeight * factorY,
                              enlargedFormat, SWS_POINT, nullptr, nullptr, nullptr);
    if (enlarge_ == nullptr) return false;
    SetColourConversion(enlarge_, ScreenFormat, enlargedFormat);
    if (exact) return true;
    enlarged_ = av_frame_alloc();
    if (enlarged_ == nullptr) return false;
    enlarged_->format = enlargedFormat;
    enlarged_->width = ScreenWidth * factorX;
    enlarged_->height = ScreenHeight * factorY;
    if (av_frame_get_buffer(enlarged_, 0) < 0) return false;
    fit_ = sws_getContext(enlarged_->width, enlarged_->height, enlargedFormat, rect_.width, rect_.height, format,
                          SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (fit_ != nullptr) SetColourConversion(fit_, enlargedFormat, format);
    return fit_ != nullptr;
}

void PictureScaler::Scale(const std::uint32_t* pixels, const std::uint8_t* screen, const std::uint8_t* palette,
                          const std::uint32_t* colours, AVFrame* frame)
{
    if (format_ == AV_PIX_FMT_PAL8) {
        for (int y = 0; y < ScreenHeight; ++y) {
            std::copy_n(screen + y * ScreenWidth, ScreenWidth, frame->data[0] + y * frame->linesize[0]);
        }
        // libavutil's palette: 0xAARRGGBB words, opaque.
        auto* entries = reinterpret_cast<std::uint32_t*>(frame->data[1]);
        for (int i = 0; i < 256; ++i) {
            entries[i] = 0xFF000000u | static_cast<std::uint32_t>(ExpandComponent(palette[i * 3])) << 16 |
                static_cast<std::uint32_t>(ExpandComponent(palette[i * 3 + 1])) << 8 |
                ExpandComponent(palette[i * 3 + 2]);
        }
        return;
    }
    if (monitor_ != nullptr) return DrawMonitor(screen, colours, frame);
    const std::uint8_t* source[4] = {reinterpret_cast<const std::uint8_t*>(pixels)};
    const int sourceStride[4] = {ScreenWidth * 4};
    if (enlarge_ == nullptr) {
        sws_scale(fit_, source, sourceStride, 0, ScreenHeight, frame->data, frame->linesize);
        return;
    }
    std::uint8_t* target[4] = {};
    Offset(frame, rect_.x, rect_.y, target);
    if (fit_ == nullptr) {
        sws_scale(enlarge_, source, sourceStride, 0, ScreenHeight, target, frame->linesize);
    } else {
        sws_scale(enlarge_, source, sourceStride, 0, ScreenHeight, enlarged_->data, enlarged_->linesize);
        sws_scale(fit_, enlarged_->data, enlarged_->linesize, 0, enlarged_->height, target, frame->linesize);
    }
    // After the picture: libswscale may write a little past a row's end.
    const int right = rect_.x + rect_.width;
    const int bottom = rect_.y + rect_.height;
    FillBlack(frame, 0, 0, frame->width, rect_.y);
    FillBlack(frame, 0, bottom, frame->width, frame->height - bottom);
    FillBlack(frame, 0, rect_.y, rect_.x, rect_.height);
    FillBlack(frame, right, rect_.y, frame->width - right, rect_.height);
}

// The monitor draws whole rows: straight into an RGB frame whose rows lie
// end to end, else into its own picture, which is then copied or converted.
void PictureScaler::DrawMonitor(const std::uint8_t* screen, const std::uint32_t* colours, AVFrame* frame)
{
    const int rowBytes = rect_.width * 4;
    if (convert_ == nullptr && frame->linesize[0] == rowBytes) {
        monitor_->DrawColours(screen, colours, reinterpret_cast<std::uint32_t*>(frame->data[0]), rect_.width,
                              rect_.height);
        return;
    }
    monitor_->DrawColours(screen, colours, monitorPicture_.data(), rect_.width, rect_.height);
    const std::uint8_t* source[4] = {reinterpret_cast<const std::uint8_t*>(monitorPicture_.data())};
    const int sourceStride[4] = {rowBytes};
    if (convert_ != nullptr) {
        sws_scale(convert_, source, sourceStride, 0, rect_.height, frame->data, frame->linesize);
        return;
    }
    for (int y = 0; y < rect_.height; ++y) {
        std::copy_n(source[0] + static_cast<std::ptrdiff_t>(y) * rowBytes, rowBytes,
                    frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0]);
    }
}

void PictureScaler::Offset(AVFrame* frame, int x, int y, std::uint8_t* planes[4]) const
{
    // The colour planes have half the size both ways, so odd coordinates would shift colour
    // against brightness.
    if (format_ == AV_PIX_FMT_YUV420P) {
        planes[0] = frame->data[0] + y * frame->linesize[0] + x;
        planes[1] = frame->data[1] + y / 2 * frame->linesize[1] + x / 2;
        planes[2] = frame->data[2] + y / 2 * frame->linesize[2] + x / 2;
    } else {
        planes[0] = frame->data[0] + y * frame->linesize[0] + x * 4;
    }
}

void PictureScaler::FillBlack(AVFrame* frame, int x, int y, int width, int height) const
{
    // A side without a margin arrives here with zero width or height.
    if (width <= 0 || height <= 0) return;
    std::uint8_t* planes[4] = {};
    Offset(frame, x, y, planes);
    const std::ptrdiff_t lines[4] = {frame->linesize[0], frame->linesize[1], frame->linesize[2], frame->linesize[3]};
    // Video range puts black at luma 16, as in the scaled YUV picture; for RGB the range makes no
    // difference.
    av_image_fill_black(planes, lines, format_, AVCOL_RANGE_MPEG, width, height);
}
