// The SDL window on SDL's offscreen driver: the picture read back from the
// renderer shows the palette's colours in the 4:3 shape, letterboxed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/video_driver.h"

namespace {

constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t Red = 0xFF0000;     // (63, 0, 0)
constexpr std::uint32_t Green = 0x008200;   // (0, 32, 0)
constexpr std::uint32_t Blue = 0x000018;    // (0, 0, 70): only 6 reaches the display
constexpr std::uint32_t Mixed = 0x285179;   // (10, 20, 30)

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Software rendering throughout: there is no GPU to test here, and the
        // GL libraries SDL would load leak under LeakSanitizer.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        AllowHeadlessSdlVideo(true);
    }
    static void TearDownTestSuite()
    {
        SelectVideoDriver(NoVideo);
        ShutDownVideo();
        AllowHeadlessSdlVideo(false);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
    void SetUp() override
    {
        SelectVideoDriver(SdlVideo);
        SetConsoleMirror(ConsoleMirror::None, -1);
    }
    void TearDown() override { SetTextMode(); }

    // The frame: green, the top row blue, the bottom row mixed, the left
    // column red.
    static void DrawTestPicture()
    {
        SetColour(1, 63, 0, 0);
        SetColour(2, 0, 32, 0);
        SetColour(3, 0, 0, 70);
        SetColour(4, 10, 20, 30);
        std::memset(Screen, 2, sizeof Screen);
        std::memset(Screen, 3, ScreenWidth);
        std::memset(Screen + ScreenBytes - ScreenWidth, 4, ScreenWidth);
        for (int row = 1; row < ScreenHeight - 1; ++row) Screen[row * ScreenWidth] = 1;
    }
};

struct Rect {
    int x, y, w, h;
};

struct WindowCase {
    int width, height;
    Rect picture;  // where the 320 x 200 frame must appear
};

TEST_F(WindowTest, PictureKeepsTheFourToThreeShapeLetterboxedInBlack)
{
    const WindowCase cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {800, 480, {80, 0, 640, 480}},   // bars left and right
        {640, 600, {0, 60, 640, 480}},   // bars above and below
        {1000, 600, {100, 0, 800, 600}},
        {960, 720, {0, 0, 960, 720}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        SetInitialWindowSize(c.width, c.height);
        SetGraphicsMode();
        ASSERT_TRUE(WindowIsOpen());
        DrawTestPicture();
        Present();
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(ReadWindowPixels(pixels, width, height));
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; };
        const Rect& p = c.picture;
        const int midX = p.x + p.w / 2;
        const int midY = p.y + p.h / 2;
        EXPECT_EQ(at(midX, midY), Green);
        EXPECT_EQ(at(midX, p.y), Blue) << "top row";
        EXPECT_EQ(at(midX, p.y + p.h - 1), Mixed) << "bottom row";
        EXPECT_EQ(at(p.x, midY), Red) << "left column";
        EXPECT_EQ(at(p.x + p.w - 1, midY), Green) << "right column";
        // One row of the frame is 1.2 pixels tall for every pixel of width.
        EXPECT_EQ(at(midX, p.y + p.h * 3 / 200), Green) << "below the top row";
        EXPECT_EQ(at(p.x + p.w * 2 / 320, midY), Green) << "right of the left column";
        if (p.x > 0) {
            EXPECT_EQ(at(p.x - 1, midY), Black);
            EXPECT_EQ(at(0, midY), Black);
            EXPECT_EQ(at(width - 1, midY), Black);
        }
        if (p.y > 0) {
            EXPECT_EQ(at(midX, p.y - 1), Black);
            EXPECT_EQ(at(midX, 0), Black);
            EXPECT_EQ(at(midX, height - 1), Black);
        }
        SetTextMode();
        EXPECT_FALSE(WindowIsOpen());
    }
}

TEST_F(WindowTest, EdgesBetweenPixelsStayCrisp)
{
    // At 960 x 720 a frame pixel is 3 x 3.6 window pixels. Scaled straight
    // with linear filtering, the pixels next to an edge would be blends.
    SetInitialWindowSize(960, 720);
    SetGraphicsMode();
    DrawTestPicture();
    Present();
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(ReadWindowPixels(pixels, width, height));
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; };
    EXPECT_EQ(at(2, 360), Red);
    EXPECT_EQ(at(3, 360), Green);
    EXPECT_EQ(at(480, 2), Blue);
    EXPECT_EQ(at(480, 4), Green);
    EXPECT_EQ(at(480, 715), Green);  // 716 spans the edge: the one blended row
    EXPECT_EQ(at(480, 717), Mixed);
}

TEST_F(WindowTest, WindowKeysAndCloseGoIntoTheQueueButAltEnterDoesNot)
{
    SetInitialWindowSize(640, 480);
    SetGraphicsMode();
    ASSERT_TRUE(WindowIsOpen());
    while (KeyHit()) GetKey();

    SendWindowTestEvent(WindowTestEvent::AltEnter);
    SendWindowTestEvent(WindowTestEvent::F11);
    Present();
    EXPECT_FALSE(KeyHit()) << "Alt+Enter and F11 toggle full screen only";

    SendWindowTestEvent(WindowTestEvent::Enter);
    SendWindowTestEvent(WindowTestEvent::Escape);
    SendWindowTestText("7\xc3\xa6");  // only ASCII text becomes keys
    SendWindowTestEvent(WindowTestEvent::Close);
    Present();
    ASSERT_TRUE(KeyHit());
    EXPECT_EQ(GetKey(), '\r');
    EXPECT_EQ(GetKey(), KeyEscape);
    EXPECT_EQ(GetKey(), '7');
    EXPECT_EQ(GetKey(), KeyEscape) << "closing the window";
}

}  // namespace
