// The display without a window: palette store, conversion, present.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/console.h"
#include "platform/frame_watch.h"
#include "platform/output.h"
#include "platform/timer.h"

namespace {

// Runs each test on the null output, so Present works without opening a window. Screen, the
// palette, the chosen output and the clock are shared by the whole process: a test sets the
// entries it reads, and TearDown puts the real clock back because some tests switch to the virtual
// one.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { SelectVideoOutput(NullOutput); }
    void TearDown() override { UseRealClock(); }
};

TEST_F(DisplayTest, PaletteKeepsAndShowsOnlyTheLowSixBitsOfWhatWasSet)
{
    // Colour 0 is set here because pixel 0 is checked further down and the palette may still hold
    // another test's colours.
    SetColour(0, 0, 0, 0);
    SetColour(7, 63, 32, 1);
    // Out of the six-bit range on purpose: 66 keeps 2, 64 keeps 0 and 127 keeps 63, so the high
    // bits are dropped and not clamped.
    SetColour(255, 66, 64, 127);
    EXPECT_EQ(GetColour(7).r, 63);
    EXPECT_EQ(GetColour(7).g, 32);
    EXPECT_EQ(GetColour(7).b, 1);
    EXPECT_EQ(GetColour(255).r, 2);
    EXPECT_EQ(GetColour(255).g, 0);
    EXPECT_EQ(GetColour(255).b, 63);

    // The values agree with six bits shifted up by two and the top two of them repeated at the
    // bottom: 32 gives 128 + 2 = 130, and 63 gives 252 + 3 = 255, so full intensity reaches full
    // white. Inputs over 63 lose their high bits first: 66 counts as 2 and gives 8.
    const std::pair<int, int> expand[] = {{0, 0},  {1, 4},  {16, 65},   {32, 130}, {63, 255},
                                          {64, 0}, {66, 8}, {127, 255}, {255, 255}};
    for (auto [in, out] : expand) EXPECT_EQ(ExpandComponent(static_cast<std::uint8_t>(in)), out) << in;

    std::memset(Screen, 0, sizeof Screen);
    Screen[1] = 7;
    Screen[ScreenBytes - 1] = 255;
    // The filler is no colour expected below, so a pixel that the conversion skipped would fail
    // the checks.
    std::vector<std::uint32_t> pixels(ScreenBytes, 0xDEADBEEF);
    ConvertScreen(pixels.data());
    EXPECT_EQ(pixels[0], 0x000000u);
    // Red is in the high byte, blue in the low one: 63, 32, 1 expand to 255, 130, 4, which is FF,
    // 82, 04.
    EXPECT_EQ(pixels[1], 0xFF8204u);
    EXPECT_EQ(pixels[ScreenBytes - 1], 0x0800FFu);
}

TEST_F(DisplayTest, ModeSwitchesClearScreenAndConsole)
{
    // Dirties the whole screen first, so that the zeros checked below can only come from the mode
    // switch.
    std::memset(Screen, 9, sizeof Screen);
    SetGraphicsMode();
    EXPECT_TRUE(InGraphicsMode());
    // Graphics mode and an open window are separate states: the null output gives the first
    // without the second.
    EXPECT_FALSE(WindowIsOpen());
    for (int i = 0; i < ScreenBytes; ++i) ASSERT_EQ(Screen[i], 0) << i;
    WriteText("left over");
    SetTextMode();
    EXPECT_FALSE(InGraphicsMode());
    EXPECT_EQ(ConsoleRowText(1), "");
    // Rows count from 1, so this is the top of the cleared console.
    EXPECT_EQ(CursorRow(), 1);
}

struct Seen {
    int frames = 0;
    std::uint8_t pixel = 0;
    std::uint8_t red = 0;
    std::uint32_t rgb = 0;
    double seconds = 0;
};

TEST_F(DisplayTest, PresentShowsTheWatcherEachFrameAndMovesTheVirtualClock)
{
    // Each Present moves this clock by one frame, 1/70 of a second, which makes the times below
    // exact.
    UseVirtualClock(70);
    Seen seen;
    {
        // The watch lasts as long as this object. The inner scope ends it before the last Present,
        // and seen is declared outside because the watcher writes to it through the context
        // pointer.
        const FrameWatch watching(
            [](const PresentedFrame& frame, void* context) {
                Seen& s = *static_cast<Seen*>(context);
                ++s.frames;
                s.pixel = frame.screen[123];
                // The palette holds three bytes a colour, so the red of colour 5 is at index 15,
                // still in the six-bit form that SetColour stored.
                s.red = frame.palette[3 * 5];
                s.rgb = frame.pixels[123];
                s.seconds = ClockSeconds();
            },
            &seen);
        Screen[123] = 5;
        SetColour(5, 40, 0, 0);
        Present();
        EXPECT_EQ(seen.frames, 1);
        EXPECT_EQ(seen.pixel, 5);
        EXPECT_EQ(seen.red, 40);
        // Red 40 expands to 160 + 2 = 162, which is A2.
        EXPECT_EQ(seen.rgb, 0xA20000u) << "the frame comes converted through the palette";
        EXPECT_DOUBLE_EQ(seen.seconds, 0.0) << "the frame is seen at the time it was drawn for";
        Present();
        EXPECT_EQ(seen.frames, 2);
        // Two presents have each moved the clock one frame, while the watcher saw the first of
        // them at time 0, before its step.
        EXPECT_DOUBLE_EQ(ClockSeconds(), 2.0 / 70.0);
    }
    Present();
    EXPECT_EQ(seen.frames, 2) << "a watch that ended sees no more frames";
}

// A watcher of the indices alone (the --stats checksum) costs the present
// no conversion: it gets the frame without colours or pixels, unless a
// watcher of the whole frame is there too, which then both get.
TEST_F(DisplayTest, WatchersOfTheIndicesAloneGetNoColoursUnlessAnotherWatcherTakesThem)
{
    struct Taken {
        int frames = 0;
        std::uint8_t pixel = 0;
        // These two pointers are kept only to compare them with null and with each other; the
        // colour itself is copied during the call.
        const std::uint32_t* pixels = nullptr;
        const std::uint32_t* colours = nullptr;
        std::uint32_t rgb = 0;
    };
    const PresentObserver take = [](const PresentedFrame& frame, void* context) {
        Taken& t = *static_cast<Taken*>(context);
        ++t.frames;
        t.pixel = frame.screen[77];
        t.pixels = frame.pixels;
        t.colours = frame.colours;
        if (frame.pixels != nullptr) t.rgb = frame.pixels[77];
    };
    Screen[77] = 9;
    SetColour(9, 0, 63, 0);
    Taken indices, all;
    {
        const FrameWatch indicesOnly(take, &indices, WatchedParts::Indices);
        Present();
        EXPECT_EQ(indices.frames, 1);
        EXPECT_EQ(indices.pixel, 9);
        EXPECT_EQ(indices.pixels, nullptr);
        EXPECT_EQ(indices.colours, nullptr);
        {
            // Without a third argument the watch takes the whole frame, and it covers just the one
            // Present in this scope.
            const FrameWatch whole(take, &all);
            Present();
        }
        EXPECT_EQ(indices.frames, 2);
        EXPECT_NE(indices.pixels, nullptr);
        EXPECT_EQ(indices.rgb, 0x00FF00u);
        EXPECT_EQ(all.rgb, 0x00FF00u);
        // Equal pointers: both watchers are handed the same converted colours, not one set each.
        EXPECT_EQ(all.colours, indices.colours);
        Present();
        EXPECT_EQ(indices.pixels, nullptr) << "with the whole frame's watcher gone";
    }
}

TEST_F(DisplayTest, WatchersSeeEveryFrameInTheOrderTheyBeganUntilTheyEnd)
{
    struct Counted {
        std::vector<int>* order;
        int id;
        int frames;
    };
    const PresentObserver count = [](const PresentedFrame&, void* context) {
        Counted& c = *static_cast<Counted*>(context);
        ++c.frames;
        c.order->push_back(c.id);
    };
    std::vector<int> order;
    Counted first{&order, 1, 0}, second{&order, 2, 0}, third{&order, 3, 0};
    {
        const FrameWatch one(count, &first);
        // Held by pointer so that the middle watch can end before the one begun after it, which
        // plain scopes cannot do.
        auto two = std::make_unique<FrameWatch>(count, &second);
        {
            const FrameWatch three(count, &third);
            Present();
            two.reset();
            Present();
        }
        Present();
    }
    Present();
    EXPECT_EQ(first.frames, 3);
    EXPECT_EQ(second.frames, 1);
    EXPECT_EQ(third.frames, 2);
    // The four presents add 1 2 3, then 1 3 once the second has ended, then 1, then nothing.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 3, 1}));
}

}  // namespace

// --gentle softens what is shown, not what was made: the watchers and
// outputs get the indices and palette as set, and the pixels and the
// colours as shown, the one through the other, so that an output drawing
// its own picture from the colours (the monitor) softens alike.
TEST_F(DisplayTest, GentleFramesCarryTheSoftenedColoursThatTheirPixelsAreMadeOf)
{
    // The flags that start true must hold in each frame, and one miss clears them for good;
    // softened starts false and needs only one frame that differs.
    struct Seen {
        int frames = 0;
        bool pixelsOfColours = true;
        bool softened = false;
        bool paletteAsSet = true;
    } seen;
    UseVirtualClock(70);
    ShowFlashesGently(true);
    {
        const FrameWatch watching(
            [](const PresentedFrame& frame, void* context) {
                Seen& s = *static_cast<Seen*>(context);
                ++s.frames;
                for (int i = 0; i < ScreenBytes; ++i) {
                    if (frame.pixels[i] != frame.colours[frame.screen[i]]) s.pixelsOfColours = false;
                }
                // Colour 1 as it would be shown unsoftened: its three palette bytes expanded and
                // packed like a pixel.
                const std::uint32_t made = static_cast<std::uint32_t>(ExpandComponent(frame.palette[3])) << 16 |
                    static_cast<std::uint32_t>(ExpandComponent(frame.palette[4])) << 8 |
                    ExpandComponent(frame.palette[5]);
                if (frame.colours[1] != made) s.softened = true;
                // The count was raised just above, so it equals the loop's frame number, and even
                // frames are the white ones.
                if (frame.palette[3] != (s.frames % 2 == 0 ? 63 : 0)) s.paletteAsSet = false;
            },
            &seen);
        // One index everywhere makes the whole picture flash, not just a part of it.
        std::memset(Screen, 1, sizeof Screen);
        for (int frame = 1; frame <= 20; ++frame) {
            // Black and white by turns: a flash every frame.
            const std::uint8_t level = frame % 2 == 0 ? 63 : 0;
            SetColour(1, level, level, level);
            Present();
        }
    }
    // The setting belongs to the process, not to this test, so it is switched off again for the
    // tests that expect exact colours.
    ShowFlashesGently(false);
    EXPECT_EQ(seen.frames, 20);
    EXPECT_TRUE(seen.pixelsOfColours);
    EXPECT_TRUE(seen.softened) << "the flashes are softened in the colours shown";
    EXPECT_TRUE(seen.paletteAsSet) << "the palette is the effects' own";
}
