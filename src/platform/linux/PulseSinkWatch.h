#pragma once

#include <QObject>

#include <atomic>
#include <functional>

struct pa_threaded_mainloop;
struct pa_context;

namespace kelo::platform {

// Tells the main thread when the sound server's sinks or its default sink
// change: a connection of its own with a subscription, served by libpulse's
// threaded main loop, whose thread sleeps in poll() until the server says
// something, so a quiet server costs nothing. A burst of changes is one
// notice until the main thread has taken it. Made and destroyed on the main
// thread; destroying it ends the connection and its thread.
class PulseSinkWatch {
public:
    explicit PulseSinkWatch(std::function<void()> changed);
    ~PulseSinkWatch();
    PulseSinkWatch(const PulseSinkWatch&) = delete;
    PulseSinkWatch& operator=(const PulseSinkWatch&) = delete;

private:
    static void onState(pa_context* context, void* self);
    static void onEvent(pa_context* context, int type, std::uint32_t index, void* self);
    // Called on the loop's thread.
    void notify();

    std::function<void()> changed_;
    QObject receiver_; // on the main thread: notices are delivered through it
    std::atomic<bool> pending_{false};
    bool wasReady_ = false; // touched on the loop's thread only
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

} // namespace kelo::platform
