// The place of the sample leaving the device, against a fake device: the
// test plays the audio callback's part at chosen moments, and each piece's
// place names the piece itself, so an answer tells which frame it took.
#include "platform/kit/kit_played_place.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int Rate = 44100;
constexpr int Piece = 64;  // as the device's callback mixes
constexpr int Buffer = 1024;

// The piece number as a place, and back.
KitPlace PlaceOfPiece(std::uint64_t piece)
{
    return {static_cast<std::uint8_t>(piece >> 16), static_cast<std::uint8_t>(piece >> 8),
            static_cast<std::uint8_t>(piece)};
}

std::int64_t PieceOf(KitPlace place)
{
    return std::int64_t{place.order} << 16 | std::int64_t{place.row} << 8 | place.loops;
}

class FakeDevice {
public:
    explicit FakeDevice(PlayedPlaces& places) : places_(places) { places_.Forget(Rate); }
    // The device asks for a buffer at `seconds` and it is mixed.
    void Callback(double seconds)
    {
        places_.Begin(seconds);
        for (int at = 0; at < Buffer; at += Piece) {
            places_.Mixed(Piece, PlaceOfPiece(mixed_ / Piece));
            mixed_ += Piece;
        }
        places_.End();
    }
    std::uint64_t Mixed() const { return mixed_; }

private:
    PlayedPlaces& places_;
    std::uint64_t mixed_ = 0;
};

constexpr double BufferSeconds = static_cast<double>(Buffer) / Rate;

TEST(PlayedPlace, IsThePlaceOfTheFrameLeavingTheDeviceNotTheLastMixed)
{
    PlayedPlaces places;
    FakeDevice device(places);
    KitPlace place;
    EXPECT_FALSE(places.At(0, 0, place)) << "nothing mixed yet";
    const double start = 100;
    int worstError = 0;
    for (int buffer = 0; buffer < 200; ++buffer) {
        // The callback comes up to 2 ms late now and then.
        const double lateness = buffer % 7 == 3 ? 0.002 : 0;
        const double asked = start + buffer * BufferSeconds;
        device.Callback(asked + lateness);
        for (int step = 1; step < 10; ++step) {
            const double now = asked + lateness + step * BufferSeconds / 10 * (1 - lateness / BufferSeconds);
            ASSERT_TRUE(places.At(now, 0, place));
            // What the device plays now: the buffer began when it was asked for.
            const auto heard = static_cast<std::int64_t>((now - (asked + lateness)) * Rate) + buffer * Buffer;
            const std::int64_t error = PieceOf(place) * Piece + Piece - 1 - heard;
            worstError = std::max(worstError, static_cast<int>(std::abs(error)));
            EXPECT_GE(error, -1) << "never a piece before the one playing";
            EXPECT_LT(error, Piece + 1) << "at most the rest of the piece ahead";
        }
    }
    std::printf("worst error %d frames (%.2f ms); the place as last mixed is up to %d frames ahead\n", worstError,
                1000.0 * worstError / Rate, Buffer);
}

TEST(PlayedPlace, ALateCallbackLeavesTheLastFrameMixedPlaying)
{
    PlayedPlaces places;
    FakeDevice device(places);
    device.Callback(10);
    KitPlace place;
    ASSERT_TRUE(places.At(10 + 5 * BufferSeconds, 0, place));
    EXPECT_EQ(PieceOf(place), Buffer / Piece - 1);
}

TEST(PlayedPlace, AudioDelayShowsAnEarlierPlaceAndNeverOneNotMixed)
{
    struct Case {
        double delaySeconds;
        std::int64_t piece;  // expected, at 1.5 buffers into the fifth buffer's time
    };
    // The device is in buffer 4 (frames 4096..5119), 512 frames into it: frame 4608.
    const Case cases[] = {
        {0, 4608 / Piece},
        {0.01, (4608 - 441) / Piece},
        {0.05, (4608 - 2205) / Piece},
        {-0.005, (4608 + 221) / Piece},
        {-0.5, 5119 / Piece},  // later than the last frame mixed: that frame
        {1.0, 0},  // before the first frame: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delaySeconds);
        PlayedPlaces places;
        FakeDevice device(places);
        for (int buffer = 0; buffer < 5; ++buffer) device.Callback(buffer * BufferSeconds);
        KitPlace place;
        ASSERT_TRUE(places.At(4.5 * BufferSeconds, c.delaySeconds, place));
        EXPECT_NEAR(static_cast<double>(PieceOf(place)), static_cast<double>(c.piece), 1);
    }
}

TEST(PlayedPlace, NeverGoesBackAndForgetsWhenTold)
{
    PlayedPlaces places;
    FakeDevice device(places);
    device.Callback(0);
    KitPlace place;
    ASSERT_TRUE(places.At(0.8 * BufferSeconds, 0, place));
    const std::int64_t before = PieceOf(place);
    // The next buffer is asked for early (the device's timing wavers): the
    // answer stays where it was rather than step back.
    device.Callback(0.9 * BufferSeconds);
    ASSERT_TRUE(places.At(0.9 * BufferSeconds, 0, place));
    EXPECT_GE(PieceOf(place), before);

    places.Forget(Rate);
    EXPECT_FALSE(places.At(BufferSeconds, 0, place)) << "nothing since the song started again";
}

}  // namespace
