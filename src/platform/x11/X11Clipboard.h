#pragma once

#include "platform/Clipboard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace kelo::platform::x11 {

// The CLIPBOARD selection. Changes are counted from QClipboard's dataChanged
// (XFixes for other clients' copies, synchronous for Kelo's own writes), and Qt
// serves what Kelo writes. Other owners are read by a thread of its own on an X
// connection of its own (SelectionReader), never through QClipboard, whose reads
// wait on the main thread for up to five seconds and pull any size into memory:
// however slow an owner, the main loop never waits for it.
class X11Clipboard final : public Clipboard {
    Q_OBJECT
public:
    // `display` empty: $DISPLAY. The reading thread starts with the first read.
    explicit X11Clipboard(QByteArray display = {});
    ~X11Clipboard() override;

    quint64 changeCount() const override { return count_; }
    void readContent(ReadWork work, ReadDone done) override;
    bool write(const ClipboardPayload& payload) override;

    // How long owner changes wait to be taken in between reads.
    static constexpr std::chrono::milliseconds kNoticeBatch{50};

private:
    struct Job {
        std::uint64_t ticket = 0;
        ReadWork work;
    };

    void run();
    void delivered(std::uint64_t ticket, bool oneOwner);

    QByteArray display_;
    quint64 count_ = 0;
    // Main thread only.
    std::map<std::uint64_t, ReadDone> completions_;
    std::uint64_t nextTicket_ = 1;
    // Shared with the reading thread.
    std::mutex mutex_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_ = false;
    int wakeFd_ = -1; // an eventfd: a job came, or the thread is to stop
    std::thread thread_;
};

} // namespace kelo::platform::x11
