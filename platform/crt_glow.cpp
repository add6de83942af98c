#include "platform/crt_glow.h"

#include <algorithm>

namespace {

constexpr int Width = 320, Height = 200;
// The glow is made at a quarter of the frame's resolution each way.
constexpr int Scale = 4;
constexpr int SmallWidth = Width / Scale, SmallHeight = Height / Scale;
constexpr std::uint32_t One = 1u << 20;
// What glows: the part of a component above about 62 % of full brightness
// as encoded (a mid grey stays clear), at this strength out of 256.
constexpr std::uint32_t Threshold = One * 35 / 100;
constexpr std::uint32_t Strength = 20;
// Two passes of the 1 4 6 4 1 kernel each way at the small size: a spread
// of about 5 of the frame's pixels.
constexpr int BlurPasses = 2;

// One pass of the kernel along lines of count samples step apart, three
// components interleaved, edges repeated.
void BlurLine(const std::uint32_t* from, std::uint32_t* to, int count, int step)
{
    for (int i = 0; i < count; ++i) {
        const int far0 = std::max(i - 2, 0), near0 = std::max(i - 1, 0);
        const int near1 = std::min(i + 1, count - 1), far1 = std::min(i + 2, count - 1);
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t sum = from[far0 * step + c] + 4 * from[near0 * step + c] + 6 * from[i * step + c] +
                4 * from[near1 * step + c] + from[far1 * step + c];
            to[i * step + c] = (sum + 8) >> 4;
        }
    }
}

// Linear interpolation from the small size back to the frame's: the frame
// sample n lies at (n + 0.5) / Scale - 0.5 of the small samples. The two
// small samples and the second's weight out of 2 Scale.
struct Between {
    int first, second, weight;
};

constexpr Between Position(int n, int count)
{
    const int twice = 2 * n + 1 - Scale;  // 2 Scale times the position
    const int first = twice < 0 ? -1 : twice / (2 * Scale);
    const int weight = twice - first * 2 * Scale;
    return {std::clamp(first, 0, count - 1), std::clamp(first + 1, 0, count - 1), weight};
}

}  // namespace

void CrtGlow::AddTo(std::uint32_t* light)
{
    small_.assign(SmallWidth * SmallHeight * 3, 0);
    bool any = false;
    for (int y = 0; y < Height; ++y) {
        std::uint32_t* into = &small_[(y / Scale) * SmallWidth * 3];
        const std::uint32_t* row = light + y * Width * 3;
        for (int x = 0; x < Width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = row[x * 3 + c];
                const std::uint32_t bright = v > Threshold ? v - Threshold : 0;
                into[(x / Scale) * 3 + c] += bright;
                any |= bright != 0;
            }
        }
    }
    if (!any) return;
    for (std::uint32_t& v : small_) v /= Scale * Scale;
    blurred_.resize(small_.size());
    for (int pass = 0; pass < BlurPasses; ++pass) {
        for (int y = 0; y < SmallHeight; ++y) {
            BlurLine(&small_[y * SmallWidth * 3], &blurred_[y * SmallWidth * 3], SmallWidth, 3);
        }
        for (int x = 0; x < SmallWidth; ++x) {
            BlurLine(&blurred_[x * 3], &small_[x * 3], SmallHeight, SmallWidth * 3);
        }
    }
    // Each small row widened to the frame's width, then each frame row
    // between two of them.
    wide_.resize(SmallHeight * Width * 3);
    for (int y = 0; y < SmallHeight; ++y) {
        const std::uint32_t* from = &small_[y * SmallWidth * 3];
        std::uint32_t* to = &wide_[y * Width * 3];
        for (int x = 0; x < Width; ++x) {
            const Between p = Position(x, SmallWidth);
            for (int c = 0; c < 3; ++c) {
                to[x * 3 + c] =
                    (from[p.first * 3 + c] * (2 * Scale - p.weight) + from[p.second * 3 + c] * p.weight) / (2 * Scale);
            }
        }
    }
    for (int y = 0; y < Height; ++y) {
        const Between p = Position(y, SmallHeight);
        const std::uint32_t* first = &wide_[p.first * Width * 3];
        const std::uint32_t* second = &wide_[p.second * Width * 3];
        std::uint32_t* row = light + y * Width * 3;
        for (int i = 0; i < Width * 3; ++i) {
            const std::uint32_t glow = (first[i] * (2 * Scale - p.weight) + second[i] * p.weight) / (2 * Scale);
            row[i] += (glow * Strength) >> 8;
        }
    }
}
