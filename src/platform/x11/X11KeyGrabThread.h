#pragma once

#include "platform/ServerClock.h"

#include <xcb/xcb.h>

#include <bitset>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kelo::platform::x11 {

// A key event as the grab connection read it.
struct GrabbedKey {
    bool press = true;
    std::uint8_t keycode = 0;
    std::uint16_t state = 0;
    std::uint32_t time = 0;
    bool repeat = false;
};

// A press of one of Kelo's combinations, as the grab thread read it.
struct GrabbedPress {
    GrabbedKey key;
    // The hold the thread took at the press for the keys typed after it; 0 none.
    std::uint64_t hold = 0;
    std::chrono::steady_clock::time_point readAt;
    // How old the press was when it was read, when the server's clock is known.
    std::optional<std::chrono::milliseconds> ageAtRead;
};

// Kelo's passive key grabs on an X connection of their own, read by a thread of its
// own that never waits for the main thread. The grabs are asynchronous, so the
// server never freezes the keyboard for Kelo: a grab ends by itself when its key goes
// up, also while the whole process is stopped. A combination that opens a panel has
// the thread take the whole keyboard (an active grab) right at its press, to keep the
// keys typed after it for the panel; that hold ends by itself at its deadline unless
// the main thread ended it before, and the keys it kept are then typed again, in
// order, into the window in front, as if no hold had been. A press read more than
// kLatePress after it was made (the process was stopped or stalled) takes no hold.
class X11KeyGrabThread {
public:
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t mods = 0;
        bool holdsKeys = false;
    };
    // Called on the thread; they hand over to the main thread themselves.
    struct Callbacks {
        std::function<void(const GrabbedPress&)> pressed;
        std::function<void(std::uint64_t hold)> holdLapsed;
    };
    enum class HoldEnd {
        giveBack, // the kept keys are answered
        retype,   // the kept keys are typed again into the window in front
        handOver, // the input focus goes to a window first, the kept keys are answered
    };

    static constexpr std::chrono::milliseconds kHoldLimit{1000};
    static constexpr std::chrono::milliseconds kLatePress{1000};
    // How long a claimed press waits for another client's grab to end.
    static constexpr std::chrono::milliseconds kClaimWait{100};
    // How long the main thread waits for the thread's answer at most.
    static constexpr std::chrono::milliseconds kAnswerWait{2000};

    // None when the display cannot be opened.
    static std::unique_ptr<X11KeyGrabThread> start(Callbacks callbacks);
    ~X11KeyGrabThread();
    X11KeyGrabThread(const X11KeyGrabThread&) = delete;
    X11KeyGrabThread& operator=(const X11KeyGrabThread&) = delete;

    xcb_window_t root() const { return root_; }

    // From the main thread: runs `work` on the thread and waits for it; false when
    // it did not answer in time (the work may still run later).
    bool call(std::function<void(X11KeyGrabThread&)> work);
    // From the main thread: runs `work` on the thread, not waiting.
    void post(std::function<void(X11KeyGrabThread&)> work);

    // On the thread only (inside call or post):
    xcb_connection_t* connection() const { return conn_; }
    bool broken() const { return xcb_connection_has_error(conn_) != 0; }
    // The grabs whose presses count, and the modifier bits that tell them apart.
    void setGrabs(std::vector<Grab> grabs, std::uint16_t modifierMask);
    // Takes the keyboard now, with no deadline; the hold's number, 0 when another
    // client holds it. A hold already taken is answered as it is.
    std::uint64_t holdNow();
    // Ends this hold; none when it is not held (any more).
    std::optional<std::vector<GrabbedKey>> endHold(std::uint64_t hold, HoldEnd how,
                                                   xcb_window_t focus = XCB_NONE);
    void resampleClock();
    // A press of one of the grabs that the connection may not have got: once every
    // event made before now is read, one it did not get is taken as its own when the
    // keyboard can be taken now (no other client holds it).
    void claim(std::uint8_t keycode, std::uint16_t state, std::uint32_t time);

private:
    struct Hold {
        std::uint64_t id = 0;
        bool lapses = false;
        std::chrono::steady_clock::time_point deadline;
        std::vector<GrabbedKey> kept;
    };

    X11KeyGrabThread() = default;
    void run();
    void handle(const xcb_generic_event_t& ev);
    void onKey(const xcb_key_press_event_t& k, bool press);
    // A press of this grab, read at `readAt`: takes the hold for one that keeps keys
    // (the keyboard already `held` by the thread, or taken now) and announces it.
    void pressOf(const Grab& grab, const GrabbedKey& key, bool held);
    GrabbedKey keyOf(const xcb_key_press_event_t& k, bool press);
    bool grabKeyboard(bool quiet = false);
    // Ends the hold at the server, the focus given to `focus` first when there is
    // one; answers every key it kept, also those read only now.
    std::vector<GrabbedKey> finishHold(xcb_window_t focus);
    void retype(const std::vector<GrabbedKey>& keys);
    void wake();
    void runCommands();

    Callbacks callbacks_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t clockWindow_ = 0;
    bool xtest_ = false;
    int wakeFd_ = -1;
    std::thread thread_;

    std::mutex mutex_;
    std::deque<std::function<void(X11KeyGrabThread&)>> commands_;
    bool stopping_ = false;

    // The thread's own.
    std::vector<Grab> grabs_;
    std::uint16_t modifierMask_ = 0;
    Hold hold_;
    std::uint64_t nextHold_ = 0;
    ServerClock clock_;
    std::deque<std::unique_ptr<xcb_generic_event_t, void (*)(void*)>> backlog_;
    // The last presses of the grabs read, by keycode and time.
    std::deque<std::pair<std::uint8_t, std::uint32_t>> recentPresses_;
    std::bitset<256> down_;
    std::uint8_t releasedKey_ = 0;
    std::uint32_t releasedAt_ = 0;
};

} // namespace kelo::platform::x11
