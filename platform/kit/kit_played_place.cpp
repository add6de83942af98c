/*
 * Tells which place of the song is heard at a given moment. The audio callback calls Begin, then
 * Mixed for each piece, then End; pieces go into a ring, and End publishes the buffer's frames and
 * start time together. At turns the time since that start into a frame number and walks back
 * through the ring to the piece holding it. Forget restarts the frame count, and the callback must
 * be kept out meanwhile.
 */
#include "platform/kit/kit_played_place.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int FrameShift = 24;
// Pieces the reader keeps clear of: the writer may be overwriting them.
constexpr std::uint64_t OverwriteMargin = 64;

std::uint64_t LastFrameOf(std::uint64_t piece)
{
    return piece >> FrameShift;
}

KitPlace PlaceOf(std::uint64_t piece)
{
    return {static_cast<std::uint8_t>(piece >> 16), static_cast<std::uint8_t>(piece >> 8),
            static_cast<std::uint8_t>(piece)};
}

}  // namespace

// Frame and place share one word, so a single atomic store keeps them matched. Last frame 63,
// order 2, row 5, loops 0 gives 3F020500h.
std::uint64_t PlayedPlaces::Pack(std::uint64_t lastFrame, KitPlace place)
{
    return lastFrame << FrameShift | std::uint64_t{place.order} << 16 | std::uint64_t{place.row} << 8 | place.loops;
}

void PlayedPlaces::Forget(int rate)
{
    rate_.store(rate, std::memory_order_relaxed);
    // With no pieces and no buffer end, At answers false until a buffer is mixed, so the ring
    // itself needs no clearing.
    count_.store(0, std::memory_order_release);
    framesMixed_ = 0;
    sequence_.store(0, std::memory_order_release);
    bufferEndFrame_.store(0, std::memory_order_release);
    answered_ = false;
    lastAnswered_ = 0;
}

void PlayedPlaces::Begin(double seconds)
{
    pendingFirstFrame_ = framesMixed_;
    pendingSeconds_ = seconds;
}

void PlayedPlaces::Mixed(int frames, KitPlace place)
{
    if (frames <= 0) {
        return;
    }
    framesMixed_ += static_cast<std::uint64_t>(frames);
    const std::uint64_t n = count_.load(std::memory_order_relaxed);
    pieces_[n % Pieces].store(Pack(framesMixed_ - 1, place), std::memory_order_relaxed);
    // Raised after the piece is stored, with release order, so a reader that sees the new count
    // also sees the piece.
    count_.store(n + 1, std::memory_order_release);
}

void PlayedPlaces::End()
{
    const std::uint32_t s = sequence_.load(std::memory_order_relaxed);
    // An odd sequence marks the three buffer values as being changed; At tries again when it meets
    // one, or when the number moved while it read.
    sequence_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    bufferFirstFrame_.store(pendingFirstFrame_, std::memory_order_relaxed);
    bufferEndFrame_.store(framesMixed_, std::memory_order_relaxed);
    bufferSeconds_.store(pendingSeconds_, std::memory_order_relaxed);
    sequence_.store(s + 2, std::memory_order_release);
}

bool PlayedPlaces::At(double seconds, double delaySeconds, KitPlace& place)
{
    std::uint64_t first = 0, end = 0;
    double began = 0;
    for (;;) {
        const std::uint32_t before = sequence_.load(std::memory_order_acquire);
        first = bufferFirstFrame_.load(std::memory_order_relaxed);
        end = bufferEndFrame_.load(std::memory_order_relaxed);
        began = bufferSeconds_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (before % 2 == 0 && sequence_.load(std::memory_order_relaxed) == before) {
            break;
        }
    }
    const std::uint64_t count = count_.load(std::memory_order_acquire);
    if (end == 0 || count == 0) {
        return false;
    }
    const int rate = rate_.load(std::memory_order_relaxed);
    // The buffer plays from when it was asked for, at the device's rate; a
    // late next buffer leaves its last frame playing.
    const double into = std::max(0.0, (seconds - began) * rate);
    const auto playing = static_cast<std::int64_t>(std::min<double>(first + std::floor(into), end - 1));
    // With first 1024 at 44100 Hz, 10 ms in is frame 1465; a delay of 10 ms brings the target back
    // to 1024.
    std::int64_t target = playing - std::llround(delaySeconds * rate);
    const std::uint64_t newest = LastFrameOf(pieces_[(count - 1) % Pieces].load(std::memory_order_relaxed));
    target = std::min<std::int64_t>(target, static_cast<std::int64_t>(newest));
    // The answer does not move back: a delay that grows between calls holds the place until the
    // sound catches up.
    if (answered_) {
        target = std::max<std::int64_t>(target, static_cast<std::int64_t>(lastAnswered_));
    }
    // The earliest piece whose last frame is at or after the target.
    const std::uint64_t oldest = count > Pieces - OverwriteMargin ? count - (Pieces - OverwriteMargin) : 0;
    std::uint64_t k = count - 1;
    std::uint64_t piece = pieces_[k % Pieces].load(std::memory_order_relaxed);
    while (k > oldest) {
        const std::uint64_t earlier = pieces_[(k - 1) % Pieces].load(std::memory_order_relaxed);
        // Frame numbers fall on the way back. One that does not belongs to a newer piece written
        // over the slot, so the walk stops there.
        if (static_cast<std::int64_t>(LastFrameOf(earlier)) < target || LastFrameOf(earlier) >= LastFrameOf(piece)) {
            break;
        }
        --k;
        piece = earlier;
    }
    place = PlaceOf(piece);
    // The target is negative while the delay exceeds what has played; the earliest piece then
    // answers, and 0 is remembered.
    lastAnswered_ = static_cast<std::uint64_t>(std::max<std::int64_t>(target, 0));
    answered_ = true;
    return true;
}
