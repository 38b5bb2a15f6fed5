// SIGINT and SIGTERM, taken synchronously by a thread of their own: they are
// blocked in every thread from the start of main and read from a signalfd,
// so no signal handler runs at all. SIGPIPE is ignored: a closed standard
// output is a write error the report sees, not the end of the program.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <pthread.h>

namespace cli {

class TerminationWatch {
public:
    // Blocks SIGINT and SIGTERM in the calling thread and every thread it
    // starts afterwards, ignores SIGPIPE, and starts watching. Create one,
    // first thing in main, before any other thread exists.
    TerminationWatch();
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch &) = delete;
    TerminationWatch &operator=(const TerminationWatch &) = delete;

    // From now on the first signal sets *stop (the batch's stop: the files in
    // flight end as shorter outputs, none starts). Until then the inputs are
    // being walked and probed, nothing is written yet, and the first signal
    // ends the program at once. A second signal always ends it at once.
    void stopThrough(std::atomic<bool> *stop);

    // The first signal received, 0 while none has come.
    int received() const { return received_.load(); }

    // Waits up to timeoutMs, or until a signal comes; received().
    int waitFor(int timeoutMs);

    // Ends the program by `signal`, as its default action does, so that a
    // calling shell sees a death by that signal.
    [[noreturn]] static void dieBy(int signal);

private:
    void watch();

    int signalFd_ = -1;
    int wakeFd_ = -1;  // eventfd: the destructor ends the watching thread
    std::atomic<int> received_{0};
    std::atomic<std::atomic<bool> *> stop_{nullptr};
    std::mutex mutex_;
    std::condition_variable signalled_;
    pthread_t thread_{};
    bool started_ = false;
};

}  // namespace cli
