#include "platform/x11/X11KeyGrabs.h"

#include "platform/x11/ClientReader.h"
#include "platform/x11/KeyGrabsLogText.h"
#include "platform/x11/QtKeyOfKeysym.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11WindowTree.h"

#include <QGuiApplication>

#include <algorithm>
#include <thread>
#include <utility>

namespace kelo::platform::x11 {

namespace {
constexpr int kFramesToTry = 8;

// A grab of one chord's key sent checked, to learn whether another client holds it.
struct Probe {
    std::size_t chord;
    CheckedRequest grab;
};

// Marks the chords one of whose probes another client's grab refused (BadAccess).
void markRefused(const std::vector<Probe>& probes, std::vector<bool>& refused) {
    for (const Probe& p : probes)
        if (p.grab.refusedAccess())
            refused[p.chord] = true;
}
} // namespace

X11KeyGrabs::X11KeyGrabs(XcbConnection& conn, QObject* parent) : KeyGrabs(parent), conn_(conn) {
    // Only the keymap: which key sits where and which ModN is Alt, Super, Num Lock.
    keyboardReady_ = keyboard_.attach(conn_.raw(), false);
    if (keyboardReady_)
        mappingMoved();
    if (!keyboardReady_)
        qCWarning(lcX11) << "the X server's keyboard extension is unusable; "
                            "key combinations other programs hold cannot be told";
    // The window manager publishes (and a new one replaces) its check window here.
    conn_.selectEvents(conn_.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    conn_.addListener([this](const xcb_generic_event_t& ev) { onEvent(ev); });

    // Not qGuiApp: its plain cast is undefined under a QCoreApplication (a test's).
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    grabConn_ = x11 && x11->connection() ? x11->connection() : conn_.raw();

    // The thread's calls come back as queued calls on this object: each wakes the
    // main loop at once, and none is left once this object is gone (the thread
    // ends first, in the destructor).
    X11KeyGrabThread::Callbacks callbacks;
    callbacks.pressed = [this](const GrabbedPress& p) {
        QMetaObject::invokeMethod(
            this, [this, p] { pressed(p); }, Qt::QueuedConnection);
    };
    callbacks.holdLapsed = [this](std::uint64_t hold) {
        QMetaObject::invokeMethod(
            this, [this, hold] { holdLapsed(hold); }, Qt::QueuedConnection);
    };
    thread_ = X11KeyGrabThread::start(std::move(callbacks));
    // A hidden aid for tests only: the first press of a combination finds the main
    // thread stalled for this many milliseconds.
    stallFirstPressMs_ = qEnvironmentVariableIntValue("KELO_TEST_STALL_FIRST_PRESS_MS");
}

X11KeyGrabs::~X11KeyGrabs() {
    if (thread_) {
        releaseTaken();
        releaseKeyboard();
        thread_.reset();
    }
}

void X11KeyGrabs::onEvent(const xcb_generic_event_t& ev) {
    std::uint8_t type = ev.response_type & 0x7f;
    if (keyboardReady_ && keyboard_.eventBase() != 0 && type == keyboard_.eventBase()) {
        if (keyboard_.handleEvent(&ev) && mappingMoved())
            emit changed();
    } else if (type == XCB_MAPPING_NOTIFY) {
        auto& m = reinterpret_cast<const xcb_mapping_notify_event_t&>(ev);
        if (keyboardReady_ && m.request != XCB_MAPPING_POINTER && keyboard_.reload() &&
            mappingMoved())
            emit changed();
    } else if (type == XCB_PROPERTY_NOTIFY) {
        auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
        if (p.window != conn_.root())
            return;
        if (p.atom == conn_.atom(Atom::NET_SUPPORTING_WM_CHECK))
            emit changed();
        // The keys a window manager takes on its frames show only once it frames a
        // window: the first window after a probe that found none is worth a look.
        else if (p.atom == conn_.atom(Atom::NET_CLIENT_LIST) && !probedAFrame_ && managedFrame())
            emit changed();
    }
}

bool X11KeyGrabs::mappingMoved() {
    std::vector<std::uint32_t> now = keyboard_.fingerprint();
    if (now == mapping_)
        return false;
    mapping_ = std::move(now);
    return true;
}

std::optional<xcb_window_t> X11KeyGrabs::managedFrame() {
    auto clients = ClientReader(conn_).windowListProperty(Atom::NET_CLIENT_LIST);
    if (!clients)
        return std::nullopt;
    xcb_connection_t* c = conn_.raw();
    // Newest first, and only a few: a dock or a desktop window may be left
    // unframed where an app's window is framed.
    int tried = 0;
    for (auto it = clients->rbegin(); it != clients->rend() && tried < kFramesToTry;
         ++it, ++tried) {
        // A client straight under the root has no frame of the window manager's
        // to look at: a grab on it would be the app's own.
        const std::vector<xcb_window_t> path = windowsUpToRoot(c, conn_.root(), *it);
        if (path.size() > 1)
            return path.back();
    }
    return std::nullopt;
}

std::optional<X11KeyGrabs::Grab> X11KeyGrabs::grabOf(const KeyChord& k) const {
    std::uint32_t keycode = keyboard_.keycodeOf(k.keyCode);
    if (keycode == 0 || keycode > 255)
        return std::nullopt; // no such key on this keyboard: nobody can press it
    Grab g;
    g.keycode = std::uint8_t(keycode);
    bool typeable = true;
    auto add = [&](bool want, std::uint16_t mask) {
        if (!want)
            return;
        if (mask == 0)
            typeable = false;
        g.mods |= mask;
    };
    add(k.modifiers.control, XCB_MOD_MASK_CONTROL);
    add(k.modifiers.shift, XCB_MOD_MASK_SHIFT);
    add(k.modifiers.option, keyboard_.altMask());
    add(k.modifiers.command, keyboard_.superMask());
    if (!typeable)
        return std::nullopt;
    return g;
}

std::vector<std::uint16_t> X11KeyGrabs::lockVariants() const {
    // A grab is for one exact modifier state, so holders grab every lock combination
    // too; any of them taken means the combination is not free.
    const std::uint16_t numLock = keyboard_.numLockMask();
    if (!numLock)
        return {0, XCB_MOD_MASK_LOCK};
    return {0, XCB_MOD_MASK_LOCK, numLock, std::uint16_t(XCB_MOD_MASK_LOCK | numLock)};
}

void X11KeyGrabs::ungrabRoot(xcb_connection_t* c, const Grab& g,
                             const std::vector<std::uint16_t>& locks) {
    // Releases only a grab of Kelo's own; another client's stays as it is.
    for (std::uint16_t lock : locks)
        xcb_ungrab_key(c, g.keycode, conn_.root(), std::uint16_t(g.mods | lock));
}

std::vector<bool> X11KeyGrabs::heldAmong(const std::vector<KeyChord>& chords) {
    std::vector<bool> held(chords.size(), false);
    if (!keyboardReady_ || conn_.hasError() || xcb_connection_has_error(grabConn_))
        return held;
    // Global keys are taken on the root; window keys (icewm's Alt+Space for its
    // window menu) on every frame the window manager draws, so one frame tells.
    const auto frame = managedFrame();
    probedAFrame_ = frame.has_value();
    const auto locks = lockVariants();
    xcb_connection_t* c = grabConn_;
    std::vector<Probe> probes;
    xcb_grab_server(c);
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const auto g = grabOf(chords[i]);
        if (!g)
            continue;
        // A grab of Kelo's own is no other program's: the root is not asked for it
        // (a probe there would also release it).
        const bool ours = std::any_of(taken_.begin(), taken_.end(), [&](const Grab& t) {
            return t.keycode == g->keycode && t.mods == g->mods;
        });
        std::vector<xcb_window_t> targets;
        if (!ours)
            targets.push_back(conn_.root());
        if (frame)
            targets.push_back(*frame);
        for (xcb_window_t target : targets)
            for (std::uint16_t lock : locks) {
                const auto state = std::uint16_t(g->mods | lock);
                probes.push_back(
                    {i, CheckedRequest(c, xcb_grab_key_checked(c, 0, target, state, g->keycode,
                                                               XCB_GRAB_MODE_ASYNC,
                                                               XCB_GRAB_MODE_ASYNC))});
                xcb_ungrab_key(c, g->keycode, target, state);
            }
    }
    xcb_ungrab_server(c);
    xcb_flush(c);
    markRefused(probes, held);
    return held;
}

std::vector<ChordState> X11KeyGrabs::take(const std::vector<ChordGrab>& grabs) {
    std::vector<ChordState> state(grabs.size(), ChordState::notTypeable);
    if (!keyboardReady_ || conn_.hasError() || !thread_)
        return state;
    // The first of equal chords decides how it is grabbed; the others share its answer.
    std::vector<std::optional<Grab>> wanted(grabs.size());
    std::vector<std::size_t> firstOf(grabs.size());
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        firstOf[i] = i;
        wanted[i] = grabOf(grabs[i].chord);
        if (!wanted[i])
            continue;
        wanted[i]->holdsKeys = grabs[i].takesKeyboard;
        for (std::size_t j = 0; j < i; ++j)
            if (wanted[j] && wanted[j]->keycode == wanted[i]->keycode &&
                wanted[j]->mods == wanted[i]->mods) {
                firstOf[i] = j;
                break;
            }
    }
    // Asked before the server grab: the private connection waits while it lasts.
    const auto frame = managedFrame();
    probedAFrame_ = frame.has_value();
    const auto locks = lockVariants();
    const xcb_window_t root = conn_.root();
    const std::uint16_t modifierMask =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | keyboard_.altMask() | keyboard_.superMask();
    struct Outcome {
        std::vector<bool> elsewhere;
        std::vector<Grab> taken;
    };
    auto outcome = std::make_shared<Outcome>();
    // The grabs live on the grab thread's connection, so they are taken there.
    const bool answered = thread_->call([this, outcome, wanted, firstOf, frame, locks, root,
                                         modifierMask, old = taken_](X11KeyGrabThread& t) {
        xcb_connection_t* c = t.connection();
        if (t.broken())
            return;
        std::vector<Probe> probes;
        xcb_grab_server(c);
        for (const Grab& g : old) {
            const bool stillWanted = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) {
                return w && w->keycode == g.keycode && w->mods == g.mods;
            });
            if (!stillWanted)
                ungrabRoot(c, g, locks);
        }
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (!wanted[i] || firstOf[i] != i)
                continue;
            const Grab& g = *wanted[i];
            // Window keys another program takes on the window manager's frames would
            // lose to a grab on the root (the root's is found first): they are left
            // to it.
            if (frame)
                for (std::uint16_t lock : locks) {
                    const auto s = std::uint16_t(g.mods | lock);
                    probes.push_back(
                        {i, CheckedRequest(c, xcb_grab_key_checked(c, 0, *frame, s, g.keycode,
                                                                   XCB_GRAB_MODE_ASYNC,
                                                                   XCB_GRAB_MODE_ASYNC))});
                    xcb_ungrab_key(c, g.keycode, *frame, s);
                }
            // Kelo's own grab of a chord is replaced, never refused; another client's
            // answers BadAccess. Asynchronous: the keyboard never waits for Kelo.
            for (std::uint16_t lock : locks)
                probes.push_back(
                    {i, CheckedRequest(c, xcb_grab_key_checked(
                                              c, 0, root, std::uint16_t(g.mods | lock), g.keycode,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC))});
        }
        xcb_ungrab_server(c);
        xcb_flush(c);
        outcome->elsewhere.assign(wanted.size(), false);
        markRefused(probes, outcome->elsewhere);
        std::vector<X11KeyGrabThread::Grab> counted;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (!wanted[i] || firstOf[i] != i)
                continue;
            if (outcome->elsewhere[i]) {
                ungrabRoot(c, *wanted[i], locks); // the variants Kelo did get
                continue;
            }
            outcome->taken.push_back(*wanted[i]);
            counted.push_back({wanted[i]->keycode, wanted[i]->mods, wanted[i]->holdsKeys});
        }
        xcb_flush(c);
        t.setGrabs(std::move(counted), modifierMask);
        t.resampleClock();
    });
    if (!answered || outcome->elsewhere.size() != grabs.size())
        return state;
    taken_ = outcome->taken;
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        if (!wanted[i])
            continue;
        state[i] = outcome->elsewhere[firstOf[i]] ? ChordState::heldElsewhere : ChordState::taken;
    }
    return state;
}

void X11KeyGrabs::releaseTaken() {
    if (!thread_)
        return;
    const auto locks = lockVariants();
    thread_->call([this, old = taken_, locks](X11KeyGrabThread& t) {
        for (const Grab& g : old)
            ungrabRoot(t.connection(), g, locks);
        xcb_flush(t.connection());
        t.setGrabs({}, 0);
    });
    taken_.clear();
}

bool X11KeyGrabs::holdKeyboard() {
    if (holding_)
        return true;
    if (!thread_)
        return false;
    if (inPress_) {
        // The hold the thread took at this press, or none.
        if (pressHold_ != 0) {
            pressHoldKept_ = true;
            hold_ = pressHold_;
            holding_ = true;
        }
        return holding_;
    }
    auto hold = std::make_shared<std::uint64_t>(0);
    if (thread_->call([hold](X11KeyGrabThread& t) { *hold = t.holdNow(); }) && *hold != 0) {
        hold_ = *hold;
        holding_ = true;
    }
    return holding_;
}

bool X11KeyGrabs::endHold(X11KeyGrabThread::HoldEnd how, xcb_window_t focus) {
    if (!holding_)
        return false;
    holding_ = false;
    auto kept = std::make_shared<std::optional<std::vector<GrabbedKey>>>();
    const bool answered = thread_->call([kept, hold = hold_, how, focus](X11KeyGrabThread& t) {
        *kept = t.endHold(hold, how, focus);
    });
    hold_ = 0;
    if (!answered || !*kept)
        return false;
    for (const GrabbedKey& k : **kept)
        emit heldKeyTyped(heldKeyOf(k));
    return true;
}

void X11KeyGrabs::releaseKeyboard() {
    endHold(X11KeyGrabThread::HoldEnd::giveBack, XCB_NONE);
}

bool X11KeyGrabs::handOverKeyboard(std::uint32_t window) {
    return endHold(X11KeyGrabThread::HoldEnd::handOver, window);
}

void X11KeyGrabs::claimPress(const KeyEvent& event) {
    if (!thread_ || event.nativeKeyCode == 0 || event.nativeKeyCode > 255)
        return;
    std::uint16_t state = 0;
    if (event.modifiers.control)
        state |= XCB_MOD_MASK_CONTROL;
    if (event.modifiers.shift)
        state |= XCB_MOD_MASK_SHIFT;
    if (event.modifiers.option)
        state |= keyboard_.altMask();
    if (event.modifiers.command)
        state |= keyboard_.superMask();
    thread_->post([keycode = std::uint8_t(event.nativeKeyCode), state, time = event.serverTime](
                      X11KeyGrabThread& t) { t.claim(keycode, state, time); });
}

void X11KeyGrabs::keyboardTakenOver() {
    // The hold ended with its hand-over.
    holding_ = false;
    hold_ = 0;
}

void X11KeyGrabs::holdLapsed(std::uint64_t hold) {
    if (!holding_ || hold_ != hold)
        return;
    holding_ = false;
    hold_ = 0;
    emit KeyGrabs::holdLapsed();
}

Modifiers X11KeyGrabs::modifiersOf(std::uint16_t state) const {
    Modifiers m;
    m.control = state & XCB_MOD_MASK_CONTROL;
    m.shift = state & XCB_MOD_MASK_SHIFT;
    m.option = keyboard_.altMask() && (state & keyboard_.altMask());
    m.command = keyboard_.superMask() && (state & keyboard_.superMask());
    return m;
}

HeldKey X11KeyGrabs::heldKeyOf(const GrabbedKey& k) {
    const auto typed = keyboard_.typed(k.keycode, k.state);
    HeldKey h;
    h.press = k.press;
    h.qtKey = qtKeyOfKeysym(typed.keysym);
    h.text = typed.text;
    h.autoRepeat = k.repeat;
    const Modifiers m = modifiersOf(k.state);
    if (m.shift)
        h.modifiers |= Qt::ShiftModifier;
    if (m.control)
        h.modifiers |= Qt::ControlModifier;
    if (m.option)
        h.modifiers |= Qt::AltModifier;
    if (m.command)
        h.modifiers |= Qt::MetaModifier;
    return h;
}

void X11KeyGrabs::pressed(const GrabbedPress& p) {
    if (stallFirstPressMs_ > 0) {
        const int ms = std::exchange(stallFirstPressMs_, 0);
        qCDebug(lcX11) << "stalling the main thread for" << ms << "ms (a test's aid)";
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    const auto sinceRead = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - p.readAt);
    const auto age = p.ageAtRead.value_or(std::chrono::milliseconds(0)) + sinceRead;
    if (age > X11KeyGrabThread::kLatePress) {
        // Whatever it was for is long gone: it opens nothing and keeps no key.
        qCDebug(lcX11).noquote() << "a key combination read" << age.count() << logtext::kLatePress;
        if (p.hold != 0)
            thread_->post([hold = p.hold](X11KeyGrabThread& t) {
                t.endHold(hold, X11KeyGrabThread::HoldEnd::retype);
            });
        return;
    }
    KeyEvent e;
    e.keyCode = keyboard_.positionCode(p.key.keycode);
    e.modifiers = modifiersOf(p.key.state);
    e.autoRepeat = p.key.repeat;
    e.text = keyboard_.typed(p.key.keycode, p.key.state).text;
    e.nativeKeyCode = p.key.keycode;
    e.serverTime = p.key.time;
    inPress_ = true;
    pressHold_ = p.hold;
    pressHoldKept_ = false;
    emit takenChordPressed(e);
    inPress_ = false;
    pressHold_ = 0;
    // Nobody keeps the keys typed after it: they go on to the window in front.
    if (p.hold != 0 && !pressHoldKept_ && thread_)
        thread_->post([hold = p.hold](X11KeyGrabThread& t) {
            t.endHold(hold, X11KeyGrabThread::HoldEnd::retype);
        });
}

QString X11KeyGrabs::windowManagerName() {
    auto check = windowManagerCheckWindow(conn_);
    if (!check)
        return {};
    xcb_connection_t* c = conn_.raw();
    xcb_window_t w = *check;
    auto name = readProperty(
        requestProperty(c, w, conn_.atom(Atom::NET_WM_NAME), conn_.atom(Atom::UTF8_STRING), 256));
    if (name && !name->bytes.isEmpty())
        return decodeText(name->bytes, true).trimmed();
    auto legacy = readProperty(requestProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 256));
    if (legacy && !legacy->bytes.isEmpty())
        return decodeText(legacy->bytes, false).trimmed();
    return {};
}

} // namespace kelo::platform::x11
