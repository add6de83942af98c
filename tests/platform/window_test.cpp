// The SDL window on SDL's offscreen driver: the picture read back from the
// renderer shows the palette's colours in the 4:3 shape, letterboxed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/crt_monitor.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/sdl/sdl_video.h"
#include "platform/settings.h"
#include "platform/timer.h"
#include "platform/viewer_keys.h"
#include "png_reader.h"

namespace {

constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t Red = 0xFF0000;  // (63, 0, 0)
// Palette components run from 0 to 63 and are spread over 0 to 255: 32 x 255 / 63 is 129.5 and
// shows as 130, or 0x82.
constexpr std::uint32_t Green = 0x008200;  // (0, 32, 0)
// 70 is 64 + 6, and 6 spread over the byte gives 24, or 0x18.
constexpr std::uint32_t Blue = 0x000018;  // (0, 0, 70): only 6 reaches the display
constexpr std::uint32_t Mixed = 0x285179;  // (10, 20, 30)

// Sets up SDL without a display once for the suite and selects the window as output before each
// test. The environment has to be set before SDL starts its video, because SDL reads the driver
// names then. Tests choose a size, enter graphics mode, draw into Screen and call Present; leaving
// graphics mode closes the window again.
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
        // The output is turned away from the window before video is shut down, and the environment
        // is cleared last, so that suites run later in the same process do not inherit the
        // offscreen setup.
        SelectVideoOutput(NullOutput);
        ShutDownVideo();
        AllowHeadlessSdlVideo(false);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
    void SetUp() override
    {
        SelectVideoOutput(WindowOutput);
        SetConsoleMirror(ConsoleMirror::None, -1);
    }
    // Closes the window also when a failed assertion has ended the test before its own clean-up.
    void TearDown() override { SetTextMode(); }

    // The frame: green, the top row blue, the bottom row mixed, the left
    // column red.
    static void DrawTestPicture()
    {
        SetColour(1, 63, 0, 0);
        SetColour(2, 0, 32, 0);
        SetColour(3, 0, 0, 70);
        SetColour(4, 10, 20, 30);
        // Screen holds one palette index a pixel. The order matters: the green fill covers
        // everything, then the edge rows and the column are laid over it.
        std::memset(Screen, 2, sizeof Screen);
        std::memset(Screen, 3, ScreenWidth);
        std::memset(Screen + ScreenBytes - ScreenWidth, 4, ScreenWidth);
        // Starts at row 1 and stops before the last row, so the corners keep the colours of the
        // top and bottom rows.
        for (int row = 1; row < ScreenHeight - 1; ++row) Screen[row * ScreenWidth] = 1;
    }
};

// A rectangle in window pixels, with x and y at its top left corner. Its last column is x + w - 1
// and its last row y + h - 1.
struct Rect {
    int x, y, w, h;
};

struct WindowCase {
    int width, height;
    Rect picture;  // where the 320 x 200 frame must appear
};

TEST_F(WindowTest, PictureKeepsTheFourToThreeShapeLetterboxedInBlack)
{
    // The picture is the largest 4:3 rectangle that fits, centred. In 800 x 480 the height allows
    // 480 x 4 / 3 = 640 columns, and the 160 left over make two bars of 80.
    const WindowCase cases[] = {
        {640, 480, {0, 0, 640, 480}},    {800, 480, {80, 0, 640, 480}},  // bars left and right
        {640, 600, {0, 60, 640, 480}},  // bars above and below
        {1000, 600, {100, 0, 800, 600}}, {960, 720, {0, 0, 960, 720}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        // The size has to be set first, because entering graphics mode opens the window with it.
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
        // The top byte is masked off, as the colours above hold just red, green and blue.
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
        // In a picture 640 wide this is 4 pixels in. The red column covers pixels 0 and 1, so this
        // one must be green.
        EXPECT_EQ(at(p.x + p.w * 2 / 320, midY), Green) << "right of the left column";
        // Without a bar on the left, p.x - 1 would be -1 and read outside the row, so the bars are
        // checked just where the case has them.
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
        // Closes the window so that the next case opens one of its own size.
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
    // A frame column is exactly 3 window pixels wide, so the red one fills pixels 0 to 2 and pixel
    // 3 is already pure green.
    EXPECT_EQ(at(2, 360), Red);
    EXPECT_EQ(at(3, 360), Green);
    // The top row ends at 3.6. Pixel 2 lies wholly inside it and pixel 4 wholly below it; pixel 3
    // holds the edge and is not checked.
    EXPECT_EQ(at(480, 2), Blue);
    EXPECT_EQ(at(480, 4), Green);
    EXPECT_EQ(at(480, 715), Green);  // 716 spans the edge: the one blended row
    // The bottom row starts at 199 x 3.6 = 716.4, so pixel 717 is the first one wholly inside it.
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
    // Present works through the window events sent before it, so the key queue is looked at after
    // this call.
    Present();
    EXPECT_FALSE(KeyHit()) << "Alt+Enter and F11 toggle full screen only";

    SendWindowTestEvent(WindowTestEvent::Enter);
    SendWindowTestEvent(WindowTestEvent::Escape);
    // The two bytes after the 7 are one letter in UTF-8. Neither may reach the queue, which is why
    // the key read after '7' below is already the one from closing.
    SendWindowTestText("7\xc3\xa6");  // only ASCII text becomes keys
    // Closing arrives as an Escape key, so code that waits for a key sees it like any other press.
    SendWindowTestEvent(WindowTestEvent::Close);
    Present();
    ASSERT_TRUE(KeyHit());
    EXPECT_EQ(GetKey(), '\r');
    EXPECT_EQ(GetKey(), KeyEscape);
    EXPECT_EQ(GetKey(), '7');
    EXPECT_EQ(GetKey(), KeyEscape) << "closing the window";
}

TEST_F(WindowTest, F12SavesTheFrameAndTheWindowsPictureAsNewPngFiles)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test programs running at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("window_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path before = fs::current_path();
    // The pictures are saved under relative names, so the current directory decides where they
    // land.
    fs::current_path(dir);
    // Takes the first number, so F12 has to move on to 0002 and leave this file alone.
    std::ofstream("demo-0001.png") << "taken";
    SetInitialWindowSize(800, 480);
    SetGraphicsMode();
    DrawTestPicture();
    Present();
    while (KeyHit()) GetKey();
    // A frame has one byte a pixel, so ScreenBytes is also the number of converted pixels.
    std::vector<std::uint32_t> shown(ScreenBytes);
    ConvertScreen(shown.data());
    std::vector<std::uint32_t> window;
    int width = 0;
    int height = 0;
    // Read before F12 is sent, as the reference for the second file.
    ASSERT_TRUE(ReadWindowPixels(window, width, height));

    testing::internal::CaptureStderr();
    SendWindowTestEvent(WindowTestEvent::F12);
    Present();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(KeyHit()) << "F12 is no key press";
    EXPECT_EQ(said, "demo: saved demo-0002.png and demo-0002-640x480.png\n");
    std::ifstream kept("demo-0001.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "taken") << "never overwritten";

    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(ReadPngFile("demo-0002.png", pixels, w, h));
    EXPECT_EQ(w, ScreenWidth);
    EXPECT_EQ(h, ScreenHeight);
    EXPECT_EQ(pixels, shown);
    ASSERT_TRUE(ReadPngFile("demo-0002-640x480.png", pixels, w, h));
    // The size must be right before the loop below, which uses it to index the window: at most
    // column 639 + 80 = 719 of 800.
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // The picture without the bars: the 4:3 rectangle at x = 80.
    int differ = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t seen = window[static_cast<std::size_t>(y) * width + x + 80] & 0xFFFFFF;
            // Differences are counted and checked once, since a check on each of the 307200 pixels
            // could flood the output with failures.
            differ += pixels[static_cast<std::size_t>(y) * w + x] != seen;
        }
    }
    EXPECT_EQ(differ, 0);
    // Steps out of the directory before it is deleted, so the process is not left in one that is
    // gone.
    fs::current_path(before);
    fs::remove_all(dir);
}

TEST_F(WindowTest, F9PausesTheClockWhileTheWindowAnswersUntilF9OrClose)
{
    SetInitialWindowSize(640, 480);
    SetGraphicsMode();
    UseRealClock();
    SetTimerRate(40);  // 116 ticks a second
    SetTicks(0);
    Present();
    while (KeyHit()) GetKey();

    const std::uint32_t ticks = Ticks();
    const auto start = std::chrono::steady_clock::now();
    // The second F9 has to come from another thread, because Present does not return on this one
    // while the pause lasts.
    std::thread resume([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        SendWindowTestEvent(WindowTestEvent::F9);
    });
    SendWindowTestEvent(WindowTestEvent::F9);
    Present();  // stands in the pause until the second F9
    resume.join();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.6);
    // Three ticks are about 26 ms at this rate, which leaves room for the time spent just before
    // and after the pause.
    EXPECT_LE(Ticks() - ticks, 3u) << "70 ticks would have passed in 0.6 s";
    EXPECT_FALSE(KeyHit()) << "F9 is no key press";

    // Both events are sent before Present, so no second thread is needed: F9 starts the pause, and
    // the close waiting behind it ends it.
    SendWindowTestEvent(WindowTestEvent::F9);
    SendWindowTestEvent(WindowTestEvent::Close);
    Present();
    ASSERT_TRUE(KeyHit()) << "closing the window ends the pause and counts as a key";
    EXPECT_EQ(GetKey(), KeyEscape);
    UseVirtualClock(70);
}

TEST_F(WindowTest, WithARecordingFramesComingFasterThanTheDisplayAreSkippedAndTheNewestShown)
{
    constexpr int Frames = 200;
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording" : "playing");
        // A file name in the settings is what tells the window that a recording is being made; the
        // empty one stands for plain playing.
        WindowOutput.start(RunSettings{.recordFile = recording ? "show.mkv" : ""});
        SetInitialWindowSize(640, 480);
        SetGraphicsMode();
        ASSERT_TRUE(WindowIsOpen());
        const std::uint64_t before = WindowPresents();
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::uint32_t> pixels(ScreenBytes);
        for (int frame = 0; frame < Frames; ++frame) {
            // Gives each of the 200 frames a colour of its own, so the window shows which frame it
            // holds: frame 130 has red 2 and blue 2, and the last one, 199, has red 7 and blue 3.
            SetColour(1, static_cast<std::uint8_t>(frame % 64), 0, static_cast<std::uint8_t>(frame / 64));
            std::memset(Screen, 1, sizeof Screen);
            ConvertScreen(pixels.data());
            const PresentedFrame shown{Screen, nullptr, pixels.data(), nullptr};
            // Hands the frame straight to the window output instead of calling Present, so frames
            // follow one another as fast as the loop runs.
            WindowOutput.show(shown);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::uint64_t presents = WindowPresents() - before;
        if (recording) {
            // No more than the display refreshes (60 a second when SDL does
            // not know), the first frame at once.
            EXPECT_LE(presents, static_cast<std::uint64_t>(seconds * 60) + 2) << Frames << " in " << seconds << " s";
            EXPECT_LT(presents, static_cast<std::uint64_t>(Frames));
        } else {
            EXPECT_EQ(presents, static_cast<std::uint64_t>(Frames)) << "every frame of a show is presented";
        }
        std::vector<std::uint32_t> window;
        int width = 0;
        int height = 0;
        // Even if the last frame came too soon to be presented at once, the window read back here
        // must show it and not an older one.
        ASSERT_TRUE(ReadWindowPixels(window, width, height));
        EXPECT_EQ(window[static_cast<std::size_t>(height / 2) * width + width / 2] & 0xFFFFFF, pixels[0] & 0xFFFFFF)
            << "the newest frame";
        SetTextMode();
    }
    // The last round ran with a recording, so the output is started again with plain settings for
    // the tests that follow.
    WindowOutput.start(RunSettings{});
}

// The monitor's own picture of the frame last presented, at width x height.
std::vector<std::uint32_t> MonitorPicture(Look look, int width, int height)
{
    // 256 colours of three components each; colour 4, for example, lies in bytes 12 to 14.
    std::vector<std::uint8_t> palette(768);
    for (int i = 0; i < 256; ++i) {
        const Colour colour = GetColour(static_cast<std::uint8_t>(i));
        palette[i * 3] = colour.r;
        palette[i * 3 + 1] = colour.g;
        palette[i * 3 + 2] = colour.b;
    }
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Draws from Screen and the palette as they are at this moment, so callers must ask before
    // changing either. The monitor is made anew for each call, so no earlier frame can influence
    // the expected picture.
    CrtMonitor(look).Draw(Screen, palette.data(), picture.data(), width, height);
    return picture;
}

// For tests that start the output with a monitor look. The window is closed first, and then the
// output is started with default settings, so that the look does not carry over to the next test.
class CrtWindowTest : public WindowTest {
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        WindowOutput.start(RunSettings{});
    }
};

// Up to the monitor's limit the window shows its picture pixel for pixel,
// the F12 picture too; beyond it the picture drawn at the limit, scaled
// linearly; every frame presented is drawn again.
TEST_F(CrtWindowTest, WindowShowsTheMonitorsPictureOfEachFrame)
{
    struct Case {
        Look look;
        int width, height;
    };
    for (const Case c : {Case{Look::Crt, 640, 480}, Case{Look::CrtFlat, 800, 480}, Case{Look::Crt, 1440, 1080},
                         Case{Look::Crt, 1600, 1200}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.look == Look::Crt ? " crt" : " flat"));
        WindowOutput.start(RunSettings{.look = c.look});
        SetInitialWindowSize(c.width, c.height);
        SetGraphicsMode();
        ASSERT_TRUE(WindowIsOpen());
        for (int frame = 0; frame < 2; ++frame) {
            DrawTestPicture();
            // Comes after DrawTestPicture, which sets colour 2 itself. The pixels in Screen stay
            // the same in the second round and just the palette differs, so a picture kept from
            // the first round would be caught.
            if (frame == 1) SetColour(2, 40, 10, 63);
            Present();
            std::vector<std::uint32_t> window;
            int width = 0;
            int height = 0;
            ASSERT_TRUE(ReadWindowPixels(window, width, height));
            ASSERT_EQ(width, c.width);
            ASSERT_EQ(height, c.height);
            for (std::uint32_t& pixel : window) pixel &= 0xFFFFFF;
            // Decides which comparison applies: equal sizes mean the monitor drew at the window's
            // own size and the pixels must match exactly.
            const CrtSize drawn = CrtDrawSize(width, height);
            if (drawn.width == width && drawn.height == height) {
                // Compared inside EXPECT_TRUE, so a failure does not print the vectors; at 1440 x
                // 1080 they hold over 1.5 million pixels.
                EXPECT_TRUE(window == MonitorPicture(c.look, width, height)) << "frame " << frame;
                continue;
            }
            // Linear scaling of the picture at the limit: each window pixel
            // near the one it samples, on average within two levels.
            const std::vector<std::uint32_t> small = MonitorPicture(c.look, drawn.width, drawn.height);
            double difference = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Maps the centre of a window pixel into the smaller picture. If that were
                    // 1440 wide for a window of 1600, x = 10 would give 10.5 x 0.9 - 0.5 = 8.95,
                    // that is 5% of column 8 and 95% of column 9. The clamp catches x = 0, which
                    // would give -0.05.
                    const double sx = std::clamp((x + 0.5) * drawn.width / width - 0.5, 0.0, drawn.width - 1.0);
                    const double sy = std::clamp((y + 0.5) * drawn.height / height - 0.5, 0.0, drawn.height - 1.0);
                    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
                    // At the last column or row the neighbour is the pixel itself, so nothing is
                    // read past the edge.
                    const int x1 = std::min(x0 + 1, drawn.width - 1), y1 = std::min(y0 + 1, drawn.height - 1);
                    const double fx = sx - x0, fy = sy - y0;
                    // Red, green and blue are blended separately, as the carry from one component
                    // would otherwise spill into the next.
                    for (int shift : {16, 8, 0}) {
                        auto at = [&](int px, int py) {
                            return static_cast<double>(
                                (small[static_cast<std::size_t>(py) * drawn.width + px] >> shift) & 255u);
                        };
                        const double expected = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                            (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                        const double seen = (window[static_cast<std::size_t>(y) * width + x] >> shift) & 255u;
                        difference += std::abs(seen - expected);
                    }
                }
            }
            // The sum covers three components for each pixel. An average allows for rounding in
            // the scaler, yet a picture that is shifted or out of date would still raise it.
            EXPECT_LT(difference / (3.0 * width * height), 2.0) << "frame " << frame;
        }
        SetTextMode();
    }
}

// A resize, with no frame after it (as while paused), draws the kept frame
// again at the new size.
TEST_F(CrtWindowTest, ResizeDrawsTheLastFrameAgainAtTheNewSize)
{
    WindowOutput.start(RunSettings{.look = Look::CrtFlat});
    SetInitialWindowSize(640, 480);
    SetGraphicsMode();
    DrawTestPicture();
    Present();
    // Has to be worked out before Screen is overwritten below, since MonitorPicture reads it.
    const std::vector<std::uint32_t> expected = MonitorPicture(Look::CrtFlat, 900, 600);
    // Fills Screen with red. Were the resize to draw from Screen and not from the frame kept at
    // the last Present, the window would turn red.
    std::memset(Screen, 1, sizeof Screen);  // never presented
    ResizeWindowForTest(900, 600);
    // Handles the resize without a Present, as happens when no new frame arrives.
    PumpWindowEvents();
    std::vector<std::uint32_t> window;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(ReadWindowPixels(window, width, height));
    ASSERT_EQ(width, 900);
    ASSERT_EQ(height, 600);
    for (std::uint32_t& pixel : window) pixel &= 0xFFFFFF;
    EXPECT_TRUE(window == expected);
}

TEST_F(CrtWindowTest, F12SavesThePictureTheWindowShows)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("window_crt_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    WindowOutput.start(RunSettings{.look = Look::Crt});
    SetInitialWindowSize(800, 480);
    SetGraphicsMode();
    DrawTestPicture();
    Present();
    testing::internal::CaptureStderr();
    SendWindowTestEvent(WindowTestEvent::F12);
    Present();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "demo: saved demo-0001.png and demo-0001-640x480.png\n");
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(ReadPngFile("demo-0001-640x480.png", pixels, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // Drawn at the full window size, bars included, because that is how the window shows it. The
    // saved file leaves out the 80 columns on each side, hence x + 80 in the comparison.
    const std::vector<std::uint32_t> monitor = MonitorPicture(Look::Crt, 800, 480);
    int differ = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) differ += pixels[static_cast<std::size_t>(y) * w + x] != monitor[y * 800 + x + 80];
    }
    EXPECT_EQ(differ, 0);
    fs::current_path(before);
    fs::remove_all(dir);
}

// Nine places of a show. SetViewerPlace and TakeViewerMove use the index, 0 to 8, and not the
// value stored here: Right from place 3 gives 4.
constexpr std::array<std::uint8_t, 9> ShowOrders = {0, 2, 5, 8, 10, 14, 17, 21, 24};

TEST_F(WindowTest, ViewerKeysMoveWhileTheShowPlaysAndAreNoKeyPresses)
{
    SetInitialWindowSize(640, 480);
    SetGraphicsMode();
    Present();
    while (KeyHit()) GetKey();
    SetViewerShow(ShowOrders);
    struct Case {
        WindowTestEvent key;
        std::size_t from;
        std::size_t target;
    };
    // Right and PageDown lead to the next place, Home to the first. A single Left or PageUp
    // targets the place the show is in, so 5 stays 5 and 8 stays 8.
    const Case cases[] = {
        {WindowTestEvent::Right, 3, 4},  {WindowTestEvent::PageDown, 0, 1}, {WindowTestEvent::Left, 5, 5},
        {WindowTestEvent::PageUp, 8, 8}, {WindowTestEvent::Home, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        SetViewerPlace(c.from);
        SendWindowTestEvent(c.key);
        Present();
        EXPECT_EQ(TakeViewerMove(), c.target);
        EXPECT_FALSE(KeyHit()) << "a viewer's key is no key press";
        // Apart in time, so that no two Lefts count as one repeat.
        SetViewerShow(ShowOrders);
    }
    // A keyboard sends a key event and a text event for one press, so both are sent here.
    SendWindowTestEvent(WindowTestEvent::Period);
    SendWindowTestText(".");
    Present();
    EXPECT_FALSE(KeyHit()) << "\".\" while the show plays";
    EXPECT_FALSE(TakeViewerStep()) << "a step counts only while paused";

    // Outside the show the same keys are what they were: "." is a key.
    ViewerShowOver();
    SendWindowTestEvent(WindowTestEvent::Right);
    SendWindowTestEvent(WindowTestEvent::Period);
    SendWindowTestText(".");
    Present();
    EXPECT_FALSE(PendingViewerMove());
    ASSERT_TRUE(KeyHit());
    EXPECT_EQ(GetKey(), '.');
    // One press gives one key: the '.' comes from the text event, and neither Right nor the Period
    // key event adds another.
    EXPECT_FALSE(KeyHit());
}

// F9, then "." twice, then F9, from another thread as a person would type:
// each "." lets exactly one frame through and the pause goes on, and the
// paused clock moves one frame (1/70 s) a step.
TEST_F(WindowTest, PeriodWhilePausedShowsOneFrameAndThePauseGoesOn)
{
    SetInitialWindowSize(640, 480);
    SetGraphicsMode();
    // The pause is measured in real time, which a virtual clock would not show.
    UseRealClock();
    Present();
    while (KeyHit()) GetKey();
    SetViewerShow(ShowOrders);
    int shown = 0;
    // The callback receives the address of shown as its second argument and adds one for each
    // frame presented.
    const FrameWatch counting([](const PresentedFrame&, void* count) { ++*static_cast<int*>(count); }, &shown);

    // Written by the typist and read by this thread, so it has to be atomic.
    std::atomic<int> sent = 0;
    std::thread typist([&sent] {
        for (WindowTestEvent key : {WindowTestEvent::Period, WindowTestEvent::Period, WindowTestEvent::F9}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            SendWindowTestEvent(key);
            ++sent;
        }
    });
    const double clockBefore = ClockSeconds();
    SendWindowTestEvent(WindowTestEvent::F9);
    Present();  // paused in its pump until the first "."
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(KeyHit()) << "the step's frame is made before the pause takes hold again";
    // A wait inside KeyHit would have lasted until the typist's next key, and sent would then be
    // 2.
    EXPECT_EQ(sent, 1) << "the end test did not wait";
    Present();  // the step's frame; paused again until the second "."
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(sent, 2);
    Present();  // the second step's frame; paused until F9
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(sent, 3);
    typist.join();
    const double clockMoved = ClockSeconds() - clockBefore;
    EXPECT_GE(clockMoved, 2.0 / 70) << "two steps of a frame each";
    // The three keys are 300 ms apart. A clock that ran on through the pauses would show at least
    // 0.9 s here.
    EXPECT_LT(clockMoved, 0.3) << "0.9 s passed, nearly all of it paused";
    EXPECT_FALSE(KeyHit());
    ViewerShowOver();
    UseVirtualClock(70);
}

// "." typed in the terminal while the window is paused steps as well: a
// child whose standard input holds it.
TEST_F(WindowTest, PeriodTypedInTheTerminalStepsThePausedWindow)
{
    // The block runs in a child process, so replacing standard input and calling exit do not touch
    // the test program. Codes 90 and 91 mean the pipe failed, and 1 means that the pause was not
    // ended by the step.
    EXPECT_EXIT(
        {
            int fds[2];
            if (pipe(fds) != 0) std::exit(90);
            dup2(fds[0], STDIN_FILENO);
            SetInitialWindowSize(640, 480);
            SetGraphicsMode();
            Present();
            SetViewerShow(ShowOrders);
            int shown = 0;
            const FrameWatch counting([](const PresentedFrame&, void* count) { ++*static_cast<int*>(count); }, &shown);
            // F9 at last ends the pause, should the "." not have.
            std::atomic<bool> pauseEnded = false;
            std::thread typist([&fds, &pauseEnded] {
                // Gives the main thread time to get into the pause before the key is typed.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (write(fds[1], ".", 1) != 1) std::exit(91);
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                // Set before F9 is sent, so that if F9 is what ends the pause, the main thread
                // already finds the flag true and reports a failure.
                pauseEnded = true;
                SendWindowTestEvent(WindowTestEvent::F9);
            });
            SendWindowTestEvent(WindowTestEvent::F9);
            Present();  // paused until the "." comes
            const bool stepped = !pauseEnded && shown == 1 && !KeyHit();
            typist.join();
            std::exit(stepped ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(WindowTest, AMoveWhilePausedEndsThePause)
{
    SetInitialWindowSize(640, 480);
    SetGraphicsMode();
    Present();
    while (KeyHit()) GetKey();
    SetViewerShow(ShowOrders);
    SetViewerPlace(2);
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        SendWindowTestEvent(WindowTestEvent::Right);
    });
    SendWindowTestEvent(WindowTestEvent::F9);
    Present();  // paused until the move
    typist.join();
    // Right from place 2 asks for place 3.
    EXPECT_EQ(TakeViewerMove(), 3u);
    // Nothing more is sent after the move, so a pause still in force would keep this call from
    // returning.
    Present();
    EXPECT_FALSE(KeyHit()) << "not paused any more, and no key";
    ViewerShowOver();
}

TEST(WindowSize, LargestWholeMultipleOf320By240InEightyPercentOfTheDesktop)
{
    struct Case {
        int usableWidth, usableHeight, width, height;
    };
    // For 1920 x 1040, 80% is 1536 x 832: three times 320 x 240 fits, four times would need 960
    // rows. 3840 x 2100 allows exactly 1680 rows, so seven times still counts as fitting. In 320 x
    // 200 not even one times fits, and the window takes the full height at 4:3, 200 x 4 / 3
    // rounded to 267.
    const Case cases[] = {
        {1920, 1040, 960, 720},   {2560, 1400, 1280, 960}, {1366, 728, 640, 480},
        {3840, 2100, 2240, 1680}, {400, 300, 320, 240},    {320, 200, 267, 200},
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        FirstWindowSize(c.usableWidth, c.usableHeight, width, height);
        EXPECT_EQ(width, c.width) << c.usableWidth << " x " << c.usableHeight;
        EXPECT_EQ(height, c.height) << c.usableWidth << " x " << c.usableHeight;
    }
}

}  // namespace
