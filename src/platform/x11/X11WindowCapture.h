#pragma once

#include "platform/WindowCapture.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace kelo::platform::x11 {

// Window pictures through the Composite extension, on a worker thread with an
// X connection of its own, so a slow server or a large window never stalls the
// main loop.
//
// The picture is read from the window's top-level ancestor's named pixmap (the
// window manager's frame), cut to the client's area, so a covered window gives
// its own pixels rather than what covers it. A compositing manager keeps that
// pixmap; without one, Kelo redirects the frame itself (automatic redirection:
// the server still draws the screen) and undoes it in releaseWindows().
//
// Bounded: a window larger than kMaxSide on a side or kMaxPixels in area gives
// no picture; beyond the source image the server hands over, a capture
// allocates only the thumbnail.
class X11WindowCapture final : public WindowCapture {
public:
    // `display` empty: $DISPLAY. The connection is opened by the worker.
    explicit X11WindowCapture(QByteArray display = {});
    ~X11WindowCapture() override;

    void capture(WindowId window, QSize maximum, Completion done) override;
    void releaseWindows() override;

    static constexpr std::uint32_t kMaxSide = 8192;
    static constexpr std::uint64_t kMaxPixels = 4096ull * 4096ull;

private:
    struct Job {
        enum class Kind { capture, release } kind = Kind::capture;
        std::uint64_t ticket = 0;
        WindowId window = 0;
        QSize maximum;
    };
    class Worker;

    void post(Job job);
    void run();
    void delivered(std::uint64_t ticket, QImage image);

    QByteArray display_;
    // Main thread only.
    std::map<std::uint64_t, Completion> completions_;
    std::uint64_t nextTicket_ = 1;
    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kelo::platform::x11
