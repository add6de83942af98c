// Hands numbered slots from one thread to the next: Push never waits,
// Pop waits until there is one.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_RECORDER
#error "platform/recorder/ is the recorder's own: other code includes platform/recorder.h"
#endif

#include <condition_variable>
#include <deque>
#include <mutex>

class SlotQueue {
public:
    void Push(int slot)
    {
        {
            std::lock_guard lock(mutex_);
            slots_.push_back(slot);
        }
        ready_.notify_one();
    }

    int Pop()
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !slots_.empty(); });
        const int slot = slots_.front();
        slots_.pop_front();
        return slot;
    }

    void Clear()
    {
        std::lock_guard lock(mutex_);
        slots_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<int> slots_;
};
