#pragma once

#include "dashboard/SampleQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kelo::dashboard {

// One worker thread at a low priority, started with the first item. While
// nothing is queued it sleeps on a condition variable and costs nothing.
class ThreadSampleQueue final : public SampleQueue {
public:
    ThreadSampleQueue() = default;
    ~ThreadSampleQueue() override;

    void run(std::function<void()> work) override;
    void deliver(std::function<void()> onMain) override;
    void stop() override;

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> items_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace kelo::dashboard
