// The --stats checksum on a thread of its own (the page has none): each
// frame taken is copied into a ring and carried into its checksum there, in
// the order taken, while the frame loop makes the next frames.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class ChecksumThread {
public:
    // 32 frames of 63 KB: the threads hand over 24 frames a wake-up.
    static constexpr std::size_t DefaultSlots = 32;

    explicit ChecksumThread(std::size_t slots = DefaultSlots);
    // Checksums what is still in the ring first.
    ~ChecksumThread();
    ChecksumThread(const ChecksumThread&) = delete;
    ChecksumThread& operator=(const ChecksumThread&) = delete;

    // Carries *checksum on over the frame (Fnv1aFrame) on the thread, which
    // writes it until Finish returns: it is not to be read or moved before.
    // Called from one thread, the same as Finish.
    void Take(const std::uint8_t* screen, const std::uint8_t* palette, std::uint64_t* checksum);
    // Returns once every frame taken is in its checksum.
    void Finish();

private:
    struct Slot;
    void Work();
    // Waits, holding the lock, until at most this many frames are queued.
    void WaitUntilQueued(std::unique_lock<std::mutex>& lock, std::size_t most);

    const std::size_t slots_;
    const std::size_t wakeAt_;  // frames queued for a sleeping checksum thread to be woken
    std::unique_ptr<Slot[]> ring_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t first_ = 0;  // the oldest frame not yet checksummed
    std::size_t queued_ = 0;
    bool stopping_ = false;
    bool takerWaiting_ = false;  // for queued_ to come down to takerWaitsFor_
    std::size_t takerWaitsFor_ = 0;
    bool workerWaiting_ = false;  // for frames
    std::thread worker_;
};
