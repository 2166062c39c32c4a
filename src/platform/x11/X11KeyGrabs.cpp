#include "platform/x11/X11KeyGrabs.h"

#include "platform/x11/ClientReader.h"
#include "platform/x11/QtKeyOfKeysym.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/X11WindowTree.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <algorithm>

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

// Qt reads its connection itself; its events reach Kelo's grabs through Qt's native
// event filter, on the main thread, before Qt looks at them.
class X11KeyGrabs::QtEventTap final : public QAbstractNativeEventFilter {
public:
    explicit QtEventTap(X11KeyGrabs& owner) : owner_(owner) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~QtEventTap() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        return owner_.handleGrabEvent(*static_cast<const xcb_generic_event_t*>(message));
    }

private:
    X11KeyGrabs& owner_;
};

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
    if (x11 && x11->connection()) {
        grabConn_ = x11->connection();
        qtTap_ = std::make_unique<QtEventTap>(*this);
    } else {
        // No Qt windows on this display (a test's program): the private connection
        // holds the grabs and reads their keys.
        grabConn_ = conn_.raw();
        conn_.addListener([this](const xcb_generic_event_t& ev) { handleGrabEvent(ev); });
    }
}

X11KeyGrabs::~X11KeyGrabs() {
    qtTap_.reset();
    if (grabConn_ && !xcb_connection_has_error(grabConn_)) {
        releaseTaken();
        releaseKeyboard();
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

void X11KeyGrabs::ungrabRoot(const Grab& g) {
    // Releases only a grab of Kelo's own; another client's stays as it is.
    for (std::uint16_t lock : lockVariants())
        xcb_ungrab_key(grabConn_, g.keycode, conn_.root(), std::uint16_t(g.mods | lock));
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
    if (!keyboardReady_ || conn_.hasError() || xcb_connection_has_error(grabConn_))
        return state;
    // The first of equal chords decides how it is grabbed; the others share its answer.
    std::vector<std::optional<Grab>> wanted(grabs.size());
    std::vector<std::size_t> firstOf(grabs.size());
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        firstOf[i] = i;
        wanted[i] = grabOf(grabs[i].chord);
        if (!wanted[i])
            continue;
        wanted[i]->sync = grabs[i].takesKeyboard;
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
    xcb_connection_t* c = grabConn_;
    xcb_window_t root = conn_.root();

    std::vector<Probe> probes;
    xcb_grab_server(c);
    for (const Grab& t : taken_) {
        const bool stillWanted = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) {
            return w && w->keycode == t.keycode && w->mods == t.mods;
        });
        if (!stillWanted)
            ungrabRoot(t);
    }
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        if (!wanted[i] || firstOf[i] != i)
            continue;
        const Grab& g = *wanted[i];
        // Window keys another program takes on the window manager's frames would lose
        // to a grab on the root (the root's is found first): they are left to it.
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
        // answers BadAccess. A frozen keyboard waits for Kelo to take it whole.
        for (std::uint16_t lock : locks)
            probes.push_back(
                {i, CheckedRequest(c, xcb_grab_key_checked(c, 0, root, std::uint16_t(g.mods | lock),
                                                           g.keycode, XCB_GRAB_MODE_ASYNC,
                                                           g.sync ? XCB_GRAB_MODE_SYNC
                                                                  : XCB_GRAB_MODE_ASYNC))});
    }
    xcb_ungrab_server(c);
    xcb_flush(c);
    std::vector<bool> elsewhere(grabs.size(), false);
    markRefused(probes, elsewhere);
    taken_.clear();
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        if (!wanted[i])
            continue;
        const std::size_t first = firstOf[i];
        if (elsewhere[first]) {
            if (first == i)
                ungrabRoot(*wanted[i]); // the variants Kelo did get
            state[i] = ChordState::heldElsewhere;
            continue;
        }
        state[i] = ChordState::taken;
        if (first == i)
            taken_.push_back(*wanted[i]);
    }
    xcb_flush(c);
    return state;
}

void X11KeyGrabs::releaseTaken() {
    for (const Grab& g : taken_)
        ungrabRoot(g);
    taken_.clear();
    xcb_flush(grabConn_);
}

bool X11KeyGrabs::holdKeyboard() {
    if (holding_)
        return true;
    if (xcb_connection_has_error(grabConn_))
        return false;
    const GrabKeyboard reply(grabConn_, 0, conn_.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC);
    // A keyboard frozen by a chord's press goes on at once, its waiting keys now
    // under this grab.
    allowFrozenKeys();
    holding_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    if (!holding_)
        qCDebug(lcX11) << "the keyboard could not be held; the server answered"
                       << (reply ? int(reply->status) : -1);
    return holding_;
}

void X11KeyGrabs::releaseKeyboard() {
    if (!holding_)
        return;
    holding_ = false;
    // Keys still down now go up where Kelo cannot see it.
    down_.reset();
    markHoldEnded(std::uint16_t(xcb_ungrab_keyboard(grabConn_, XCB_CURRENT_TIME).sequence));
    xcb_flush(grabConn_);
}

void X11KeyGrabs::keyboardTakenOver() {
    if (!holding_)
        return;
    holding_ = false;
    // The window's grab went out before this request: keys on the root made before
    // the server handles it were typed under the hold.
    markHoldEnded(std::uint16_t(xcb_no_operation(grabConn_).sequence));
    xcb_flush(grabConn_);
}

Modifiers X11KeyGrabs::modifiersOf(std::uint16_t state) const {
    Modifiers m;
    m.control = state & XCB_MOD_MASK_CONTROL;
    m.shift = state & XCB_MOD_MASK_SHIFT;
    m.option = keyboard_.altMask() && (state & keyboard_.altMask());
    m.command = keyboard_.superMask() && (state & keyboard_.superMask());
    return m;
}

HeldKey X11KeyGrabs::heldKeyOf(const xcb_key_press_event_t& k, bool press) {
    const auto typed = keyboard_.typed(k.detail, k.state);
    HeldKey h;
    h.press = press;
    h.qtKey = qtKeyOfKeysym(typed.keysym);
    h.text = typed.text;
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

bool X11KeyGrabs::readBeforeHoldEnded(const xcb_generic_event_t& ev) {
    if (!holdEndedAt_)
        return false;
    // An event carries the sequence number of the last request the server had
    // handled when it made the event; the hold's end is the request at the mark.
    const auto sinceEvent = std::uint16_t(*holdEndedAt_ - ev.sequence);
    if (sinceEvent == 0 || sinceEvent >= 0x8000) {
        // Made after the hold ended: every event made under it has been read.
        holdEndedAt_.reset();
        return false;
    }
    return true;
}

void X11KeyGrabs::markHoldEnded(std::uint16_t sequence) {
    holdEndedAt_ = sequence;
}

bool X11KeyGrabs::handleGrabEvent(const xcb_generic_event_t& ev) {
    const std::uint8_t type = ev.response_type & 0x7f;
    const bool underHold = holding_ || readBeforeHoldEnded(ev);
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto& k = reinterpret_cast<const xcb_key_press_event_t&>(ev);
    if (ev.response_type & 0x80)
        return false; // a key another client sent is no key typed
    const bool press = type == XCB_KEY_PRESS;
    // A key is down from Kelo's press on the root until its release, wherever that
    // goes on this connection (a panel's window that took the keyboard over).
    const bool repeat =
        press && (down_[k.detail] || (k.detail == releasedKey_ && k.time == releasedAt_));
    if (!press) {
        down_.reset(k.detail);
        releasedKey_ = k.detail;
        releasedAt_ = k.time;
    }
    // Kelo's grabs report on the root.
    if (k.event != conn_.root())
        return false;
    if (underHold) {
        // Also a key typed under the hold and read only after it ended: it was
        // Kelo's, and goes where the kept keys went.
        HeldKey held = heldKeyOf(k, press);
        held.autoRepeat = repeat;
        if (press)
            down_.set(k.detail);
        emit heldKeyTyped(held);
        return true;
    }
    if (!press)
        return true; // the release that ends a chord's grab
    down_.set(k.detail);
    const std::uint16_t mods = k.state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL |
                                          keyboard_.altMask() | keyboard_.superMask());
    auto hit = std::find_if(taken_.begin(), taken_.end(),
                            [&](const Grab& g) { return g.keycode == k.detail && g.mods == mods; });
    if (hit != taken_.end()) {
        KeyEvent e;
        e.keyCode = keyboard_.positionCode(k.detail);
        e.modifiers = modifiersOf(k.state);
        e.autoRepeat = repeat;
        e.text = keyboard_.typed(k.detail, k.state).text;
        e.nativeKeyCode = k.detail;
        e.serverTime = k.time;
        // A receiver that wants the keys typed after a panel's press holds the
        // keyboard now, while it is still frozen.
        emit takenChordPressed(e);
    }
    // Never leave the keyboard frozen, whatever the press turned out to be.
    if (hit != taken_.end() && hit->sync)
        allowFrozenKeys();
    return true;
}

void X11KeyGrabs::allowFrozenKeys() {
    xcb_allow_events(grabConn_, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME);
    xcb_flush(grabConn_);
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
