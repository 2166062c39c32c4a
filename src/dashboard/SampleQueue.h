#pragma once

#include <functional>

namespace kelo::dashboard {

// A serial queue for the sampler's readings: work runs in order, one item at
// a time, off the main thread in the program (tests run it by hand).
class SampleQueue {
public:
    virtual ~SampleQueue() = default;
    virtual void run(std::function<void()> work) = 0;
    // Called from a work item: runs `onMain` on the main thread later.
    virtual void deliver(std::function<void()> onMain) = 0;
    // Finishes the item that is running, drops the rest and ends the worker.
    virtual void stop() = 0;
};

} // namespace kelo::dashboard
