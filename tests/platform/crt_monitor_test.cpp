#include "platform/crt_monitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/picture_shape.h"

namespace {

struct Frame {
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(320 * 200, 0);
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(768, 0);

    void SetColour(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        palette[index * 3] = r;
        palette[index * 3 + 1] = g;
        palette[index * 3 + 2] = b;
    }
    void Fill(std::uint8_t index) { screen.assign(screen.size(), index); }
    void Set(int x, int y, std::uint8_t index) { screen[y * 320 + x] = index; }
};

// A frame of one colour (index 1) everywhere.
Frame Field(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Frame frame;
    frame.SetColour(1, r, g, b);
    frame.Fill(1);
    return frame;
}

std::vector<std::uint32_t> Draw(const Frame& frame, Look look, int width, int height,
                                CrtKernel kernel = BestCrtKernel())
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0xDEADBEEFu);
    CrtMonitor monitor(look, kernel);
    monitor.Draw(frame.screen.data(), frame.palette.data(), out.data(), width, height);
    return out;
}

int Channel(std::uint32_t pixel, int c)
{
    return static_cast<int>((pixel >> (16 - 8 * c)) & 255u);
}

// Mean light of a stretch of a row, in linear terms (gamma 2.2), 0 to 1.
double MeanLight(const std::vector<std::uint32_t>& out, int width, int y, int x0, int x1)
{
    double sum = 0;
    for (int x = x0; x < x1; ++x) {
        for (int c = 0; c < 3; ++c) sum += std::pow(Channel(out[y * width + x], c) / 255.0, 2.2);
    }
    return sum / (3.0 * (x1 - x0));
}

TEST(ParseLook, ValuesOfTheOption)
{
    const struct {
        const char* text;
        std::optional<Look> look;
    } cases[] = {
        {"sharp", Look::Sharp},       {"crt", Look::Crt},       {"crt:flat", Look::CrtFlat},
        {"", std::nullopt},           {"CRT", std::nullopt},    {"crt:", std::nullopt},
        {"crt:curved", std::nullopt}, {"sharp ", std::nullopt}, {"flat", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLook(c.text), c.look) << '"' << c.text << '"';
}

TEST(CrtDrawSize, OutputsUpToTheLimitAreDrawnAsTheyAre)
{
    for (auto [w, h] : {std::pair{1440, 1080}, {1920, 810}, {640, 480}, {1, 1}}) {
        const CrtSize size = CrtDrawSize(w, h);
        EXPECT_EQ(size.width, w);
        EXPECT_EQ(size.height, h);
    }
}

TEST(CrtDrawSize, LargerOutputsKeepTheirShapeWithinTheLimit)
{
    for (auto [w, h] : {std::pair{1920, 1080}, {2560, 1440}, {3840, 2160}, {5120, 1440}, {1440, 1081}}) {
        const CrtSize size = CrtDrawSize(w, h);
        EXPECT_LE(static_cast<long long>(size.width) * size.height, CrtMaxPixels) << w << 'x' << h;
        EXPECT_GT(static_cast<long long>(size.width) * size.height, CrtMaxPixels * 99 / 100) << w << 'x' << h;
        EXPECT_NEAR(static_cast<double>(size.width) / size.height, static_cast<double>(w) / h, 0.01) << w << 'x' << h;
    }
}

// Outside the largest 4:3 rectangle the output is black, whatever was in it.
TEST(CrtMonitor, BlackAroundTheFourThreePicture)
{
    const Frame white = Field(63, 63, 63);
    for (Look look : {Look::Crt, Look::CrtFlat}) {
        for (auto [w, h] : {std::pair{500, 250}, {300, 500}, {401, 300}, {7, 5}, {2, 1}, {1, 1}}) {
            const auto out = Draw(white, look, w, h);
            const PictureBox box = LargestFourThreeBox(w, h);
            int lit = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
                    if (!inside) {
                        ASSERT_EQ(out[y * w + x], 0u) << w << 'x' << h << " at " << x << ',' << y;
                    }
                    lit += inside && out[y * w + x] != 0;
                }
            }
            EXPECT_GE(lit, box.width * box.height / 2) << w << 'x' << h;
        }
    }
}

// At 1067 x 800 the picture is 1067 x 800: two output rows a scanline, the
// first the beam's centre, the second the gap before the next line. On a
// field of one colour every first row is lit and alike, every second one
// darker: far darker for a dim colour, less for brighter ones, whose beam
// is wider.
TEST(CrtMonitor, ScanlineGapsEveryOtherRowAtTwoRowsAScanline)
{
    constexpr int W = 1067, H = 800;
    ASSERT_EQ(LargestFourThreeBox(W, H).height, H);
    const struct {
        std::uint8_t level;
        double lineOverGap;
    } cases[] = {{20, 2.5}, {36, 2}, {63, 1.3}};
    double gapShare[3];
    for (int k = 0; k < 3; ++k) {
        const auto out = Draw(Field(cases[k].level, cases[k].level, cases[k].level), Look::CrtFlat, W, H);
        const double lineLight = MeanLight(out, W, 400, 100, W - 100);
        gapShare[k] = MeanLight(out, W, 401, 100, W - 100) / lineLight;
        for (int y = 4; y < H - 4; y += 2) {
            const double line = MeanLight(out, W, y, 100, W - 100), gap = MeanLight(out, W, y + 1, 100, W - 100);
            EXPECT_NEAR(line, lineLight, 1e-9) << "level " << int{cases[k].level} << " row " << y;
            EXPECT_GT(line, cases[k].lineOverGap * gap) << "level " << int{cases[k].level} << " rows " << y;
        }
    }
    EXPECT_LT(gapShare[0], gapShare[1]);
    EXPECT_LT(gapShare[1], gapShare[2]);
}

// The same with the frame's rows alternating grey (below what glows) and
// black: the two scanlines of a grey row are lit, those of a black row stay
// far darker.
TEST(CrtMonitor, EachFrameRowIsTwoScanlines)
{
    constexpr int W = 1067, H = 800;
    Frame frame;
    frame.SetColour(1, 36, 36, 36);
    for (int y = 0; y < 200; y += 2) {
        for (int x = 0; x < 320; ++x) frame.Set(x, y, 1);
    }
    const auto out = Draw(frame, Look::CrtFlat, W, H);
    for (int y = 8; y < 192; y += 2) {
        const double white0 = MeanLight(out, W, 4 * y, 100, W - 100);
        const double white1 = MeanLight(out, W, 4 * y + 2, 100, W - 100);
        const double black0 = MeanLight(out, W, 4 * y + 4, 100, W - 100);
        const double black1 = MeanLight(out, W, 4 * y + 6, 100, W - 100);
        EXPECT_NEAR(white0, white1, 0.02) << "frame row " << y;
        EXPECT_GT(std::min(white0, white1), 4 * std::max(black0, black1)) << "frame row " << y;
    }
}

// The aperture grille at 1280 x 960: stripes three pixels a triad, red,
// green and blue in turn, the same along the whole row of a flat colour.
TEST(CrtMonitor, MaskRepeatsEveryThreePixelsAlongARow)
{
    constexpr int W = 1280, H = 960;
    for (const Frame& frame : {Field(63, 63, 63), Field(40, 40, 40), Field(50, 30, 20)}) {
        const auto out = Draw(frame, Look::CrtFlat, W, H);
        const std::uint32_t* row = &out[480 * W];
        for (int x = 8; x + 3 < W - 8; ++x) {
            ASSERT_EQ(row[x], row[x + 3]) << "column " << x;
            ASSERT_NE(row[x], row[x + 1]) << "column " << x;
        }
    }
    // On white each stripe of a triad is brightest in its own colour.
    const auto out = Draw(Field(63, 63, 63), Look::CrtFlat, W, H);
    int brightest[3];
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t pixel = out[480 * W + 600 + k];
        int best = 0;
        for (int c = 1; c < 3; ++c) best = Channel(pixel, c) > Channel(pixel, best) ? c : best;
        brightest[k] = best;
    }
    EXPECT_NE(brightest[0], brightest[1]);
    EXPECT_NE(brightest[1], brightest[2]);
    EXPECT_NE(brightest[0], brightest[2]);
}

// Only what is bright glows: at a distance from an edge that the beam does
// not reach, black stays black beside grey and lights up beside white.
TEST(CrtMonitor, GlowSpreadsOnlyFromBrightPixels)
{
    constexpr int W = 640, H = 480;  // two output pixels a frame pixel across
    const struct {
        std::uint8_t level;
        bool glows;
    } cases[] = {{63, true}, {55, true}, {32, false}, {20, false}};
    for (const auto& c : cases) {
        // A single pixel and a field of the left half.
        Frame dot, half;
        for (Frame* frame : {&dot, &half}) frame->SetColour(1, c.level, c.level, c.level);
        dot.Set(160, 100, 1);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 160; ++x) half.Set(x, y, 1);
        }
        const auto outDot = Draw(dot, Look::CrtFlat, W, H);
        const auto outHalf = Draw(half, Look::CrtFlat, W, H);
        // Three frame pixels to the right, on the dot's own scanline.
        const int y = 100 * H / 200 + 1;
        const std::uint32_t besideDot = outDot[y * W + 2 * 163];
        EXPECT_EQ(besideDot != 0, c.glows) << "level " << int{c.level};
        int glowing = 0;
        for (int row = 0; row < H; ++row) {
            for (int x = 2 * 163; x < W; ++x) glowing += outHalf[row * W + x] != 0;
        }
        EXPECT_EQ(glowing != 0, c.glows) << "level " << int{c.level};
    }
    const auto black = Draw(Frame{}, Look::CrtFlat, W, H);
    for (std::uint32_t pixel : black) ASSERT_EQ(pixel, 0u);
}

// The curved glass rounds the picture's corners to black; the flat one
// shows its corners.
TEST(CrtMonitor, CornersBlackOnlyWithCurvature)
{
    for (auto [w, h] : {std::pair{640, 480}, {800, 500}}) {
        const PictureBox box = LargestFourThreeBox(w, h);
        const auto curved = Draw(Field(63, 63, 63), Look::Crt, w, h);
        const auto flat = Draw(Field(63, 63, 63), Look::CrtFlat, w, h);
        for (auto [x, y] : {std::pair{box.x, box.y},
                            {box.x + box.width - 1, box.y},
                            {box.x, box.y + box.height - 1},
                            {box.x + box.width - 1, box.y + box.height - 1},
                            {box.x + 2, box.y + 2}}) {
            EXPECT_EQ(curved[y * w + x], 0u) << w << 'x' << h << " at " << x << ',' << y;
            EXPECT_NE(flat[y * w + x], 0u) << w << 'x' << h << " at " << x << ',' << y;
        }
        // The middle of the picture shows it either way.
        const int middle = (box.y + box.height / 2) * w + box.x + box.width / 2;
        EXPECT_GT(MeanLight(curved, w, box.y + box.height / 2, box.x + box.width / 4, box.x + box.width * 3 / 4), 0.05);
        EXPECT_EQ(curved[middle] != 0, flat[middle] != 0);
    }
}

double FieldLight(std::uint8_t level, Look look, int w, int h)
{
    const auto out = Draw(Field(level, level, level), look, w, h);
    double sum = 0;
    for (int y = h / 4; y < h * 3 / 4; ++y) sum += MeanLight(out, w, y, w / 4, w * 3 / 4);
    return sum / (h / 2);
}

// The gaps and the mask take light that is partly given back: a mid grey
// field looks about as bright (its mean light to the power 1 / 2.2 within
// 15 %) on the large pictures.
TEST(CrtMonitor, MidGreyLooksAboutAsBright)
{
    const double sharp = std::pow(((32 << 2) | (32 >> 4)) / 255.0, 2.2);
    for (Look look : {Look::Crt, Look::CrtFlat}) {
        for (auto [w, h] : {std::pair{1280, 960}, {1440, 1080}}) {
            EXPECT_NEAR(std::pow(FieldLight(32, look, w, h) / sharp, 1 / 2.2), 1.0, 0.15) << w << 'x' << h;
        }
    }
}

// Bright shades stay apart: each of these fields gives at least 3 % more
// light than the one before, up to white.
TEST(CrtMonitor, BrightShadesStayDistinct)
{
    constexpr int W = 1280, H = 960;
    double before = 0;
    for (std::uint8_t level : {40, 46, 52, 58, 63}) {
        const double light = FieldLight(level, Look::CrtFlat, W, H);
        EXPECT_GT(light, before * 1.03) << "level " << int{level};
        before = light;
    }
}

// Of palette bytes above 63 only the low six bits count, as on the display.
TEST(CrtMonitor, PaletteUsesTheLowSixBits)
{
    std::mt19937 random(7);
    Frame low, high;
    for (int i = 0; i < 64000; ++i) low.screen[i] = high.screen[i] = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 768; ++i) {
        low.palette[i] = static_cast<std::uint8_t>(random() & 63);
        high.palette[i] = static_cast<std::uint8_t>(low.palette[i] | (random() & 0xC0));
    }
    for (Look look : {Look::Crt, Look::CrtFlat}) EXPECT_EQ(Draw(low, look, 400, 300), Draw(high, look, 400, 300));
}

// One monitor drawing at one size, another and the first again gives what
// new monitors give at each.
TEST(CrtMonitor, TablesFollowTheSize)
{
    Frame frame = Field(50, 40, 30);
    frame.Set(10, 10, 0);
    CrtMonitor monitor(Look::Crt);
    for (auto [w, h] : {std::pair{640, 480}, {300, 260}, {640, 480}}) {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
        monitor.Draw(frame.screen.data(), frame.palette.data(), out.data(), w, h);
        EXPECT_EQ(out, Draw(frame, Look::Crt, w, h)) << w << 'x' << h;
    }
}

// The vector forms give the plain form's bytes, on noise and on the edge
// cases of the arithmetic, at sizes with odd widths and tails.
TEST(CrtMonitor, VectorKernelsEqualThePlainOne)
{
    std::mt19937 random(23);
    std::vector<std::pair<const char*, Frame>> frames;
    Frame noise;
    for (auto& b : noise.screen) b = static_cast<std::uint8_t>(random());
    for (auto& b : noise.palette) b = static_cast<std::uint8_t>(random());
    frames.emplace_back("noise", noise);
    Frame zero;
    for (auto& b : zero.palette) b = static_cast<std::uint8_t>(random());
    frames.emplace_back("all 0", zero);
    Frame white;
    white.SetColour(255, 63, 63, 63);
    white.Fill(255);
    frames.emplace_back("all 0xFF white", white);
    Frame above;
    for (int i = 0; i < 64000; ++i) above.screen[i] = static_cast<std::uint8_t>((i / 320 + i % 320) % 4);
    above.SetColour(0, 64, 127, 255);
    above.SetColour(1, 255, 255, 255);
    above.SetColour(2, 63, 191, 0);
    above.SetColour(3, 128, 0, 200);
    frames.emplace_back("components above 63", above);
    for (CrtKernel kernel : {CrtKernel::Sse2, CrtKernel::Avx2}) {
        if (!CrtKernelAvailable(kernel)) continue;
        for (Look look : {Look::Crt, Look::CrtFlat}) {
            for (auto [w, h] : {std::pair{641, 481}, {333, 211}, {200, 150}, {1067, 800}}) {
                CrtMonitor plain(look, CrtKernel::Plain), vector(look, kernel);
                std::vector<std::uint32_t> expected(static_cast<std::size_t>(w) * h), got(expected.size());
                for (const auto& [name, frame] : frames) {
                    plain.Draw(frame.screen.data(), frame.palette.data(), expected.data(), w, h);
                    vector.Draw(frame.screen.data(), frame.palette.data(), got.data(), w, h);
                    EXPECT_EQ(got, expected) << name << ' ' << w << 'x' << h << " kernel " << static_cast<int>(kernel);
                }
            }
        }
    }
}

}  // namespace
