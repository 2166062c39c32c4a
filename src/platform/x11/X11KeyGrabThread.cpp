#include "platform/x11/X11KeyGrabThread.h"

#include "platform/HeldKeysReplay.h"
#include "platform/x11/KeyGrabsLogText.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xtest.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <thread>

namespace kelo::platform::x11 {

namespace {
using Clock = std::chrono::steady_clock;

// Whether an event with this sequence number was made before the server handled
// the request numbered `request`: an event carries the number of the last request
// the server had handled when it made the event.
bool madeBefore(std::uint16_t request, std::uint16_t eventSequence) {
    const auto since = std::uint16_t(request - eventSequence);
    return since != 0 && since < 0x8000;
}

bool isKey(const xcb_generic_event_t& ev) {
    const std::uint8_t type = ev.response_type & 0x7f;
    return (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) && !(ev.response_type & 0x80);
}
} // namespace

std::unique_ptr<X11KeyGrabThread> X11KeyGrabThread::start(Callbacks callbacks) {
    std::unique_ptr<X11KeyGrabThread> t(new X11KeyGrabThread);
    t->callbacks_ = std::move(callbacks);
    t->conn_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(t->conn_)) {
        qCWarning(lcX11) << "cannot open a connection for the key combinations";
        return nullptr;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(t->conn_)).data;
    if (!screen)
        return nullptr;
    t->root_ = screen->root;
    // A window of the thread's own, whose property changes tell the server's time.
    t->clockWindow_ = xcb_generate_id(t->conn_);
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(t->conn_, XCB_COPY_FROM_PARENT, t->clockWindow_, t->root_, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(t->conn_, &xcb_test_id);
    t->xtest_ = xtest && xtest->present;
    if (!t->xtest_)
        qCWarning(lcX11) << "the X server has no XTEST: keys a short hold kept cannot be typed "
                            "again into the window in front";
    t->resampleClock();
    t->wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (t->wakeFd_ < 0)
        return nullptr;
    X11KeyGrabThread* raw = t.get();
    t->thread_ = std::thread([raw] { raw->run(); });
    ::pthread_setname_np(t->thread_.native_handle(), "kelo-keys");
    return t;
}

X11KeyGrabThread::~X11KeyGrabThread() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    // Ends every grab of the connection's, a hold too.
    if (conn_)
        xcb_disconnect(conn_);
}

void X11KeyGrabThread::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void X11KeyGrabThread::post(std::function<void(X11KeyGrabThread&)> work) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(work));
    }
    wake();
}

bool X11KeyGrabThread::call(std::function<void(X11KeyGrabThread&)> work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> answered = done->get_future();
    post([work = std::move(work), done](X11KeyGrabThread& t) {
        work(t);
        done->set_value();
    });
    if (answered.wait_for(kAnswerWait) == std::future_status::ready)
        return true;
    qCWarning(lcX11) << "the key combinations' thread did not answer in time";
    return false;
}

void X11KeyGrabThread::runCommands() {
    std::deque<std::function<void(X11KeyGrabThread&)>> now;
    {
        std::lock_guard lock(mutex_);
        now.swap(commands_);
    }
    for (auto& work : now)
        work(*this);
}

void X11KeyGrabThread::run() {
    const int xfd = xcb_get_file_descriptor(conn_);
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ && commands_.empty())
                break;
        }
        runCommands();
        while (!backlog_.empty()) {
            auto ev = std::move(backlog_.front());
            backlog_.pop_front();
            handle(*ev);
        }
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
            const Reply<xcb_generic_event_t> owned{ev};
            handle(*ev);
        }
        if (!backlog_.empty())
            continue;
        const auto now = Clock::now();
        if (hold_.id != 0 && hold_.lapses && now >= hold_.deadline) {
            const std::uint64_t id = hold_.id;
            qCDebug(lcX11) << logtext::kHoldLapsed;
            retype(finishHold(XCB_NONE));
            callbacks_.holdLapsed(id);
            continue;
        }
        int timeout = -1;
        if (hold_.id != 0 && hold_.lapses)
            timeout =
                int(std::chrono::ceil<std::chrono::milliseconds>(hold_.deadline - now).count());
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // A broken connection answers nothing any more: only the owner is listened to.
        const bool broken = xcb_connection_has_error(conn_) != 0;
        ::poll(broken ? fds + 1 : fds, broken ? 1 : 2, timeout);
        std::uint64_t count = 0;
        [[maybe_unused]] auto n = ::read(wakeFd_, &count, sizeof count);
    }
}

void X11KeyGrabThread::setGrabs(std::vector<Grab> grabs, std::uint16_t modifierMask) {
    grabs_ = std::move(grabs);
    modifierMask_ = modifierMask;
}

void X11KeyGrabThread::resampleClock() {
    const auto sent = Clock::now();
    xcb_change_property(conn_, XCB_PROP_MODE_APPEND, clockWindow_, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(conn_);
    while (xcb_generic_event_t* ev = xcb_wait_for_event(conn_)) {
        Reply<xcb_generic_event_t> owned{ev};
        if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t*>(ev)->window == clockWindow_) {
            clock_.sample(reinterpret_cast<xcb_property_notify_event_t*>(ev)->time, sent,
                          Clock::now());
            return;
        }
        backlog_.emplace_back(owned.release(), std::free);
    }
}

GrabbedKey X11KeyGrabThread::keyOf(const xcb_key_press_event_t& k, bool press) {
    GrabbedKey key;
    key.press = press;
    key.keycode = k.detail;
    key.state = k.state;
    key.time = k.time;
    // The server repeats a held key as a release and a press of the same time, for a
    // client that did not ask for repeats without releases.
    key.repeat = press && (down_[k.detail] || (k.detail == releasedKey_ && k.time == releasedAt_));
    if (press) {
        down_.set(k.detail);
    } else {
        down_.reset(k.detail);
        releasedKey_ = k.detail;
        releasedAt_ = k.time;
    }
    return key;
}

void X11KeyGrabThread::handle(const xcb_generic_event_t& ev) {
    if (!isKey(ev))
        return;
    const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(ev);
    onKey(k, (ev.response_type & 0x7f) == XCB_KEY_PRESS);
}

void X11KeyGrabThread::onKey(const xcb_key_press_event_t& k, bool press) {
    const GrabbedKey key = keyOf(k, press);
    if (hold_.id != 0) {
        hold_.kept.push_back(key);
        return;
    }
    // Kelo's grabs report on the root.
    if (!press || k.event != root_)
        return;
    const auto mods = std::uint16_t(k.state & modifierMask_);
    const auto hit = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) {
        return g.keycode == k.detail && g.mods == mods;
    });
    if (hit == grabs_.end())
        return;
    recentPresses_.emplace_back(k.detail, k.time);
    if (recentPresses_.size() > 16)
        recentPresses_.pop_front();
    pressOf(*hit, key, false);
}

void X11KeyGrabThread::pressOf(const Grab& grab, const GrabbedKey& key, bool held) {
    GrabbedPress p;
    p.key = key;
    p.readAt = Clock::now();
    clock_.sawEvent(key.time, p.readAt);
    p.ageAtRead = clock_.ageOf(key.time, p.readAt);
    const bool late = p.ageAtRead && *p.ageAtRead > kLatePress;
    // Taken while the combination's own grab still lasts (its key is down), so the
    // keys typed after it come here too.
    if (grab.holdsKeys && !key.repeat && !late && (held || grabKeyboard())) {
        hold_.id = ++nextHold_;
        hold_.lapses = true;
        hold_.deadline = p.readAt + kHoldLimit;
        hold_.kept.clear();
        p.hold = hold_.id;
    } else if (held) {
        xcb_ungrab_keyboard(conn_, XCB_CURRENT_TIME);
        xcb_flush(conn_);
    }
    callbacks_.pressed(p);
}

void X11KeyGrabThread::claim(std::uint8_t keycode, std::uint16_t state, std::uint32_t time) {
    // Every event made before the listen-only monitor's sighting was read is here
    // after one round trip: a press the grab got is among them.
    sync(conn_);
    while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(conn_)) {
        const Reply<xcb_generic_event_t> owned{ev};
        handle(*ev);
    }
    if (hold_.id != 0)
        return; // a key typed under a hold of Kelo's own: kept with the others
    if (std::find(recentPresses_.begin(), recentPresses_.end(), std::pair{keycode, time}) !=
        recentPresses_.end())
        return;
    const auto mods = std::uint16_t(state & modifierMask_);
    const auto hit = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) {
        return g.keycode == keycode && g.mods == mods;
    });
    if (hit == grabs_.end())
        return;
    const auto age = clock_.ageOf(time, Clock::now());
    if (age && *age > kLatePress)
        return;
    // Only the client that holds the keyboard can keep it from Kelo: a window
    // manager's grab of a modifier has ended by the time its key's sighting is read,
    // a screen locker's or a virtual machine viewer's lasts.
    // The window manager may not have got round to letting it go yet (a busy
    // machine): it is asked again for a moment.
    const auto until = Clock::now() + kClaimWait;
    while (!grabKeyboard(true)) {
        if (Clock::now() >= until) {
            qCDebug(lcX11) << logtext::kKeyboardHeldElsewhere;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    GrabbedKey key;
    key.keycode = keycode;
    key.state = state;
    key.time = time;
    pressOf(*hit, key, true);
}

bool X11KeyGrabThread::grabKeyboard(bool quiet) {
    const GrabKeyboard reply(conn_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC);
    const bool taken = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    if (!taken && !quiet)
        qCDebug(lcX11) << "the keyboard could not be held; the server answered"
                       << (reply ? int(reply->status) : -1);
    return taken;
}

std::uint64_t X11KeyGrabThread::holdNow() {
    if (hold_.id != 0)
        return hold_.id;
    if (!grabKeyboard())
        return 0;
    hold_.id = ++nextHold_;
    hold_.lapses = false;
    hold_.kept.clear();
    return hold_.id;
}

std::optional<std::vector<GrabbedKey>> X11KeyGrabThread::endHold(std::uint64_t hold, HoldEnd how,
                                                                 xcb_window_t focus) {
    if (hold == 0 || hold_.id != hold)
        return std::nullopt;
    std::vector<GrabbedKey> kept = finishHold(how == HoldEnd::handOver ? focus : XCB_NONE);
    if (how == HoldEnd::retype) {
        retype(kept);
        kept.clear();
    }
    return kept;
}

std::vector<GrabbedKey> X11KeyGrabThread::finishHold(xcb_window_t focus) {
    // The focus moves while the keyboard is still held: a key typed after the hold
    // ends goes to that window, none to the one behind.
    if (focus != XCB_NONE)
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_PARENT, focus, XCB_CURRENT_TIME);
    const auto ended = std::uint16_t(xcb_ungrab_keyboard(conn_, XCB_CURRENT_TIME).sequence);
    // Every key made under the hold is read once this round trip is answered.
    sync(conn_);
    std::vector<GrabbedKey> kept = std::move(hold_.kept);
    hold_ = Hold{};
    while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(conn_)) {
        if (isKey(*ev) && madeBefore(ended, ev->sequence)) {
            const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(*ev);
            kept.push_back(keyOf(k, (ev->response_type & 0x7f) == XCB_KEY_PRESS));
            std::free(ev);
        } else {
            backlog_.emplace_back(ev, std::free);
        }
    }
    // Keys still down now go up where this connection cannot see it: the next press
    // of one is no repeat.
    down_.reset();
    return kept;
}

void X11KeyGrabThread::retype(const std::vector<GrabbedKey>& keys) {
    if (!xtest_ || keys.empty())
        return;
    std::vector<KeyStroke> strokes;
    strokes.reserve(keys.size());
    for (const GrabbedKey& k : keys)
        strokes.push_back({k.press, k.keycode});
    for (const KeyStroke& s : replayOf(strokes))
        xcb_test_fake_input(conn_, s.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, s.keycode,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(conn_);
}

} // namespace kelo::platform::x11
