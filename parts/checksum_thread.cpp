#include "parts/checksum_thread.h"

#include <algorithm>
#include <cstring>

#include "parts/frame_checksum.h"
#include "platform/screen_size.h"

struct ChecksumThread::Slot {
    std::uint8_t screen[ScreenBytes];
    std::uint8_t palette[256 * 3];
    std::uint64_t* checksum;
};

// A wake-up costs the thread that wakes the other 10-15 us on the build
// machine, a fifth of a mean frame, so the two hand over a run of frames at
// a time: the checksum thread sleeps until three quarters of the ring are
// queued, the frame loop's thread (only when the ring is full) until half of
// it is free; the quarter left lets the frame loop run on while the other
// wakes.
ChecksumThread::ChecksumThread(std::size_t slots) : slots_(slots), wakeAt_(std::max<std::size_t>(1, slots * 3 / 4)) {}

ChecksumThread::~ChecksumThread()
{
    if (!worker_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void ChecksumThread::Take(const std::uint8_t* screen, const std::uint8_t* palette, std::uint64_t* checksum)
{
    std::unique_lock lock(mutex_);
    // The ring and the thread are made for the first frame, so that a run
    // without --stats has neither.
    if (!worker_.joinable()) {
        ring_ = std::make_unique_for_overwrite<Slot[]>(slots_);
        worker_ = std::thread([this] { Work(); });
    }
    if (queued_ == slots_) WaitUntilQueued(lock, slots_ / 2);
    Slot& slot = ring_[(first_ + queued_) % slots_];
    lock.unlock();
    std::memcpy(slot.screen, screen, sizeof slot.screen);
    std::memcpy(slot.palette, palette, sizeof slot.palette);
    slot.checksum = checksum;
    lock.lock();
    ++queued_;
    if (workerWaiting_ && queued_ >= wakeAt_) changed_.notify_all();
}

void ChecksumThread::Finish()
{
    std::unique_lock lock(mutex_);
    WaitUntilQueued(lock, 0);
}

void ChecksumThread::WaitUntilQueued(std::unique_lock<std::mutex>& lock, std::size_t most)
{
    if (queued_ <= most) return;
    takerWaiting_ = true;
    takerWaitsFor_ = most;
    if (workerWaiting_) changed_.notify_all();
    changed_.wait(lock, [this, most] { return queued_ <= most; });
    takerWaiting_ = false;
}

void ChecksumThread::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queued_ == 0) {
            workerWaiting_ = true;
            changed_.wait(lock, [this] { return stopping_ || queued_ >= wakeAt_ || (queued_ > 0 && takerWaiting_); });
            workerWaiting_ = false;
            if (queued_ == 0) return;
        }
        Slot& slot = ring_[first_];
        lock.unlock();
        *slot.checksum = Fnv1aFrame(slot.screen, slot.palette, *slot.checksum);
        lock.lock();
        first_ = (first_ + 1) % slots_;
        --queued_;
        if (takerWaiting_ && queued_ <= takerWaitsFor_) changed_.notify_all();
    }
}
