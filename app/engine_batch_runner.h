// The batch runner on the engine: the engine's record describes the batch,
// and convert_batch runs on a thread this runner owns.
#pragma once

#include <atomic>
#include <thread>

#include "app/batch_runner.h"

namespace app {

class EngineBatchRunner : public BatchRunner {
public:
    EngineBatchRunner();
    // Stops a running batch and waits for its thread.
    ~EngineBatchRunner() override;

    EngineBatchRunner(const EngineBatchRunner &) = delete;
    EngineBatchRunner &operator=(const EngineBatchRunner &) = delete;

    // The engine record's tables: MAX_BATCH_FILES.
    std::size_t capacity() const override { return MAX_BATCH_FILES; }
    bool start(const std::vector<BatchEntry> &entries, const BatchSettings &settings) override;
    BatchSnapshot snapshot() const override;
    void requestStop() override;
    bool running() const override { return running_.load(); }
    void wait() override;

private:
    AVConvert *ctx_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace app
