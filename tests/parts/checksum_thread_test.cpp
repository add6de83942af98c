// The --stats checksum thread against the same checksums carried on in line:
// frames taken from one buffer that is rewritten after each take, as the
// frame loop rewrites Screen, into several checksums, through rings from one
// slot to the program's, with waits for the thread at random points and a
// taker that now and then pauses, so that the thread sleeps and is woken.
#include "parts/checksum_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "parts/frame_checksum.h"
#include "platform/screen_size.h"

namespace {

// A frame that changes between takes: a run of its indices and a few of
// its palette components rewritten each time.
class ChangingFrame {
public:
    explicit ChangingFrame(unsigned seed) : random_(seed)
    {
        for (std::uint8_t& b : screen_) b = static_cast<std::uint8_t>(random_());
        for (std::uint8_t& c : palette_) c = static_cast<std::uint8_t>(random_());
    }

    void Change()
    {
        const std::size_t start = random_() % (screen_.size() - 4096);
        for (std::size_t i = start; i < start + 4096; ++i) screen_[i] = static_cast<std::uint8_t>(random_());
        for (int i = 0; i < 8; ++i) palette_[random_() % palette_.size()] = static_cast<std::uint8_t>(random_());
    }

    const std::uint8_t* screen() const { return screen_.data(); }
    const std::uint8_t* palette() const { return palette_.data(); }
    std::mt19937& random() { return random_; }

private:
    std::mt19937 random_;
    std::vector<std::uint8_t> screen_ = std::vector<std::uint8_t>(ScreenBytes);
    std::vector<std::uint8_t> palette_ = std::vector<std::uint8_t>(256 * 3);
};

TEST(ChecksumThread, GivesTheChecksumsCarriedOnInLine)
{
    const std::size_t rings[] = {1, 2, 3, 8, ChecksumThread::DefaultSlots};
    for (const std::size_t slots : rings) {
        ChangingFrame frame(static_cast<unsigned>(slots));
        std::uint64_t expected[3] = {Fnv1aStart, Fnv1aStart, Fnv1aStart};
        std::uint64_t checksums[3] = {Fnv1aStart, Fnv1aStart, Fnv1aStart};
        ChecksumThread thread(slots);
        for (int i = 0; i < 400; ++i) {
            // Runs of frames into one checksum after another, and back, as
            // the effects of a show and a move back to one of them.
            const int effect = i / 50 % 3;
            thread.Take(frame.screen(), frame.palette(), &checksums[effect]);
            expected[effect] = Fnv1aFrame(frame.screen(), frame.palette(), expected[effect]);
            frame.Change();
            if (frame.random()() % 40 == 0) {
                thread.Finish();
                for (int e = 0; e < 3; ++e) ASSERT_EQ(checksums[e], expected[e]) << slots << " slots, frame " << i;
            }
            if (i % 17 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        thread.Finish();
        for (int e = 0; e < 3; ++e) EXPECT_EQ(checksums[e], expected[e]) << slots << " slots";
    }
}

// Fewer frames than the thread is woken for, taken while it sleeps: a wait
// for it, and its end, still checksum them all.
TEST(ChecksumThread, FinishesAFewFramesOnAWaitAndAtItsEnd)
{
    for (const bool waits : {true, false}) {
        ChangingFrame frame(waits ? 1 : 2);
        std::uint64_t expected = Fnv1aStart, checksum = Fnv1aStart;
        {
            ChecksumThread thread;
            // Started, and asleep once it has checksummed the first frame.
            thread.Take(frame.screen(), frame.palette(), &checksum);
            expected = Fnv1aFrame(frame.screen(), frame.palette(), expected);
            frame.Change();
            thread.Finish();
            for (int i = 0; i < 5; ++i) {
                thread.Take(frame.screen(), frame.palette(), &checksum);
                expected = Fnv1aFrame(frame.screen(), frame.palette(), expected);
                frame.Change();
            }
            if (waits) {
                thread.Finish();
                EXPECT_EQ(checksum, expected) << "after the wait";
            }
        }
        EXPECT_EQ(checksum, expected) << (waits ? "after the wait and the end" : "after the end");
    }
}

}  // namespace
