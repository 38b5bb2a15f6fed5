#include "cli/signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace cli {

namespace {

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

TerminationWatch::TerminationWatch() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signalFd_ = signalfd(-1, &set, SFD_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    // A small stack: the watcher only waits, and the batch's workers may
    // need the address space (a run under ulimit -v).
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    started_ = pthread_create(
                   &thread_, &attributes,
                   [](void *self) -> void * {
                       static_cast<TerminationWatch *>(self)->watch();
                       return nullptr;
                   },
                   this) == 0;
    pthread_attr_destroy(&attributes);
    // Without a watcher the signals keep their default action: they end the
    // program rather than go unheard.
    if (!started_) pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationWatch::~TerminationWatch() {
    const uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!write(wakeFd_, &one, sizeof one);
    if (started_) pthread_join(thread_, nullptr);
    if (signalFd_ >= 0) close(signalFd_);
    if (wakeFd_ >= 0) close(wakeFd_);
}

void TerminationWatch::stopThrough(std::atomic<bool> *stop) {
    stop_.store(stop);
    // A signal that came just before has already ended the program; one that
    // came between the two stores is seen here.
    if (received_.load() != 0 && stop != nullptr) stop->store(true);
}

int TerminationWatch::waitFor(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    signalled_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return received_.load() != 0; });
    return received_.load();
}

void TerminationWatch::watch() {
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        signalfd_siginfo info{};
        if (read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
        const int signal = static_cast<int>(info.ssi_signo);
        int none = 0;
        if (!received_.compare_exchange_strong(none, signal)) dieBy(signal);  // the second
        std::atomic<bool> *stop = stop_.load();
        if (stop == nullptr) dieBy(signal);  // still planning: nothing to finish
        stop->store(true);
        {
            std::lock_guard<std::mutex> lock(mutex_);
        }
        signalled_.notify_all();
    }
}

void TerminationWatch::dieBy(int signal) {
    // Outputs in flight have no name yet and vanish with the process.
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);  // not reached
}

}  // namespace cli
