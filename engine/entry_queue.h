// The counter the workers of a batch take their entries from, in list
// order, until the list is through or a stop is requested. Private to the
// engine (and to its white-box tests).
#pragma once

#include <atomic>
#include <cstdint>

class EntryQueue {
public:
    EntryQueue(int32_t count, const std::atomic<bool> &stop_requested) : count_(count), stop_(stop_requested) {}

    // The next entry, or -1 when none is left or a stop was requested. The
    // stop is checked and the entry taken in one step, so the entries handed
    // out are always 0 .. taken() - 1: a stop never refuses an entry while a
    // later one starts.
    int32_t take() {
        int32_t next = next_.load(std::memory_order_relaxed);
        do {
            if (next >= count_ || stop_.load(std::memory_order_relaxed)) return -1;
        } while (!next_.compare_exchange_weak(next, next + 1, std::memory_order_relaxed));
        return next;
    }

    // How many entries have been handed out (each of them counts as started).
    int32_t taken() const { return next_.load(std::memory_order_relaxed); }

private:
    const int32_t count_;
    const std::atomic<bool> &stop_;
    std::atomic<int32_t> next_{0};
};
