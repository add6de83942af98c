#include "parts/part_stats.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "parts/frame_checksum.h"
#include "platform/display.h"
#include "platform/timer.h"

namespace {

struct EffectStats {
    std::string name;
    long frames = 0;
    double seconds = 0;
    double frameCost = 0;
    std::optional<std::uint64_t> drawn;  // by the video output while the effect ran, when it counts them
    std::uint64_t checksum = Fnv1aStart;
};

std::vector<EffectStats> stats;
bool checksumFrames = false;

std::size_t EntryOf(std::string_view effect)
{
    for (std::size_t i = 0; i < stats.size(); ++i) {
        if (stats[i].name == effect) return i;
    }
    stats.emplace_back().name = std::string(effect);
    return stats.size() - 1;
}

// The frame's indices, then its palette as shown (the low 6 bits).
std::uint64_t Checksum(const std::uint8_t* screen, const std::uint8_t* palette, std::uint64_t hash)
{
    std::uint8_t shown[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) shown[i] = palette[i] & 63;
    return Fnv1a(shown, sizeof shown, Fnv1a(screen, ScreenBytes, hash));
}

#ifdef __EMSCRIPTEN__
// The page has no threads: each frame is checksummed as it is presented.
void ChecksumFrame(const PresentedFrame& frame, void* context)
{
    std::uint64_t& checksum = *static_cast<std::uint64_t*>(context);
    checksum = Checksum(frame.screen, frame.palette, checksum);
}

void FinishChecksums() {}
#else
// The checksum costs as much as a cheap frame (and, without AVX-512, more
// than most): a copy of each frame goes into a small ring and a thread of
// its own checksums it while the next frames are made. An effect's checksum is complete once
// the ring is empty, which its run waits for at its end.
class ChecksumThread {
public:
    ~ChecksumThread()
    {
        if (!worker_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }

    void Take(const PresentedFrame& frame, std::uint64_t* checksum)
    {
        std::unique_lock lock(mutex_);
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
        // A full ring is waited on until half of it is free, and a waiting
        // checksum thread is woken when half of it is full, so that the two
        // threads hand over a run of frames at a time and not each one.
        if (queued_ == RingSlots) {
            producerWaiting_ = true;
            changed_.wait(lock, [this] { return queued_ <= RingSlots / 2; });
            producerWaiting_ = false;
        }
        Slot& slot = ring_[(first_ + queued_) % RingSlots];
        lock.unlock();
        std::memcpy(slot.screen, frame.screen, sizeof slot.screen);
        std::memcpy(slot.palette, frame.palette, sizeof slot.palette);
        slot.checksum = checksum;
        lock.lock();
        ++queued_;
        if (consumerWaiting_ && queued_ >= RingSlots / 2) changed_.notify_all();
    }

    // Returns once every frame taken is in its checksum.
    void Finish()
    {
        std::unique_lock lock(mutex_);
        producerWaiting_ = true;
        if (consumerWaiting_) changed_.notify_all();
        changed_.wait(lock, [this] { return queued_ == 0; });
        producerWaiting_ = false;
    }

private:
    static constexpr std::size_t RingSlots = 16;
    struct Slot {
        std::uint8_t screen[ScreenBytes];
        std::uint8_t palette[256 * 3];
        std::uint64_t* checksum;
    };

    void Work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            consumerWaiting_ = true;
            changed_.wait(lock, [this] { return queued_ > 0 || stopping_; });
            consumerWaiting_ = false;
            if (queued_ == 0) return;
            Slot& slot = ring_[first_];
            lock.unlock();
            *slot.checksum = Checksum(slot.screen, slot.palette, *slot.checksum);
            lock.lock();
            first_ = (first_ + 1) % RingSlots;
            --queued_;
            if (producerWaiting_ && queued_ <= RingSlots / 2) changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<Slot[]> ring_ = std::make_unique<Slot[]>(RingSlots);
    std::size_t first_ = 0;  // the oldest frame not yet checksummed
    std::size_t queued_ = 0;
    bool stopping_ = false;
    bool producerWaiting_ = false;  // for room in the ring, or for it empty
    bool consumerWaiting_ = false;  // for a frame
    std::thread worker_;
};

ChecksumThread checksumThread;

void ChecksumFrame(const PresentedFrame& frame, void* context)
{
    checksumThread.Take(frame, static_cast<std::uint64_t*>(context));
}

void FinishChecksums()
{
    checksumThread.Finish();
}
#endif

// A cost in microseconds to three significant figures ("11.4", "0.523",
// "152"), so that the cheap effects compare as well as the dear ones.
std::string Microseconds(double seconds)
{
    const double us = 1e6 * seconds;
    const int decimals = us < 1 ? 3 : us < 10 ? 2 : us < 100 ? 1 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, us);
    return text;
}

}  // namespace

std::uint64_t FrameChecksum(std::uint64_t hash)
{
    std::uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i) {
        const Colour c = GetColour(static_cast<std::uint8_t>(i));
        palette[i * 3] = c.r;
        palette[i * 3 + 1] = c.g;
        palette[i * 3 + 2] = c.b;
    }
    return Checksum(Screen, palette, hash);
}

void EnablePartStats()
{
    checksumFrames = true;
}

PartStatsRun::PartStatsRun(std::string_view effect)
    : entry_(EntryOf(effect)), started_(ClockSeconds()), drawnBefore_(VideoFramesDrawn())
{
    // The checksum reads the indices and the palette as set, not the
    // colours they are shown in.
    if (checksumFrames) checksum_.emplace(ChecksumFrame, &stats[entry_].checksum, WatchedParts::Indices);
}

PartStatsRun::~PartStatsRun()
{
    checksum_.reset();
    FinishChecksums();
    EffectStats& s = stats[entry_];
    s.seconds += ClockSeconds() - started_;
    const std::optional<std::uint64_t> drawn = VideoFramesDrawn();
    if (drawn && drawnBefore_) s.drawn = s.drawn.value_or(0) + (*drawn - *drawnBefore_);
}

void PartStatsRun::FrameMade(double frameCostSeconds)
{
    EffectStats& s = stats[entry_];
    ++s.frames;
    s.frameCost += frameCostSeconds;
}

void WritePartStats(std::FILE* to)
{
    // 72 columns (while a frame costs under 100 ms), so that a line fits a
    // terminal with room to spare; the frame rate is frames over seconds.
    for (const EffectStats& s : stats) {
        const std::string cost = Microseconds(s.frames > 0 ? s.frameCost / s.frames : 0);
        std::fprintf(to, "%-15s %5ld frames %6.2f s %5s us checksum %016llx", s.name.c_str(), s.frames, s.seconds,
                     cost.c_str(), static_cast<unsigned long long>(s.checksum));
        if (s.drawn) std::fprintf(to, " %llu drawn", static_cast<unsigned long long>(*s.drawn));
        std::fputc('\n', to);
    }
    std::fflush(to);
}

void ClearPartStats()
{
    // Checksumming stays enabled if it was.
    stats.clear();
}

std::vector<PartFrameCost> PartFrameCosts()
{
    std::vector<PartFrameCost> costs;
    for (const EffectStats& s : stats) costs.push_back({s.name, s.frames, s.frames > 0 ? s.frameCost / s.frames : 0});
    return costs;
}
