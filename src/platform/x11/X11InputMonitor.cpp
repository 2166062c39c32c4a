#include "platform/x11/X11InputMonitor.h"

#include "platform/x11/ModifierTracker.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/XcbReply.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <memory>
#include <optional>
#include <vector>

namespace kelo::platform {

namespace {

// Quiet by default: owners retry every 1.5 s while the desktop cannot be watched.
Q_LOGGING_CATEGORY(lcInput, "kelo.platform.input", QtInfoMsg)

using x11::GetPointerMapping;
using x11::QueryKeymap;
using x11::QueryPointer;
using x11::Reply;
using XiQueryVersion = x11::Request<xcb_input_xi_query_version, xcb_input_xi_query_version_reply>;

// Under Wayland the X server (XWayland) sees only X clients' input: watching it would
// miss most of the desktop, so it counts as unavailable.
bool isWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE")
                   .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

constexpr std::uint32_t kKeyMask =
    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
constexpr std::uint32_t kButtonMask =
    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;

// Enough rounds of draining per wake-up to keep up; the rest waits for the next turn of
// the event loop, so a flood of motion cannot starve it.
constexpr int kMaxRounds = 8;

// While the left button is down the pointer is also read at about the display's rate:
// absolute moves through XTEST (xdotool mousemove, remote-desktop servers) produce no
// raw motion at all.
constexpr int kPointerPollMs = 16;

} // namespace

struct X11InputMonitor::Impl {
    X11InputMonitor* q;
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    std::uint8_t xinputOpcode = 0;
    int kinds = 0;
    X11Keyboard keyboard;
    ModifierTracker tracker;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<std::uint8_t> buttonMap; // physical button - 1 -> logical button
    bool leftDown = false;
    bool dragPending = false;
    bool drainQueued = false;
    QTimer pointerPoll;
    // Where the last mouse event said the pointer was.
    std::optional<Point> lastLocation;

    explicit Impl(X11InputMonitor* owner) : q(owner) {}

    bool open();
    void close();
    void selectRaw(bool withMotion);
    void seedPressedKeys();
    void drain();
    void handle(xcb_generic_event_t* event);
    void handleRaw(std::uint16_t type, std::uint32_t detail, std::uint32_t time);
    void key(bool press, std::uint32_t keycode, std::uint32_t time);
    void button(bool press, std::uint32_t button);
    void flushDrag();
    void pollPointer();
    void emitMouse(MouseEventType type);
    void emitMouse(MouseEventType type, std::optional<Point> location);
    void keymapChanged();
    void readButtonMap();
    std::uint32_t logicalButton(std::uint32_t physical) const;
};

bool X11InputMonitor::Impl::open() {
    int screenNumber = 0;
    conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(conn)) {
        qCDebug(lcInput) << "no X display to watch";
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.data)
        return false;
    root = it.data->root;

    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(conn, &xcb_input_id);
    if (!xi || !xi->present) {
        qCDebug(lcInput) << "the X server has no XInput extension";
        return false;
    }
    xinputOpcode = xi->major_opcode;
    const XiQueryVersion version(conn, 2, 2);
    if (!version || version->major_version < 2 ||
        (version->major_version == 2 && version->minor_version < 2)) {
        qCDebug(lcInput) << "the X server's XInput is older than 2.2";
        return false;
    }
    if (!keyboard.attach(conn)) {
        qCDebug(lcInput) << "the X server's keyboard extension is unusable";
        return false;
    }
    tracker.setRoles(keyboard.roles());
    readButtonMap();
    seedPressedKeys();
    selectRaw(false);
    xcb_flush(conn);
    return !xcb_connection_has_error(conn);
}

void X11InputMonitor::Impl::close() {
    pointerPoll.stop();
    notifier.reset();
    if (conn)
        xcb_disconnect(conn);
    conn = nullptr;
    tracker.clear();
    leftDown = dragPending = false;
}

// Raw keys are always selected, since mouse events carry the modifiers too; raw motion
// only while the left button is down, so an idle pointer costs nothing.
void X11InputMonitor::Impl::selectRaw(bool withMotion) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = kKeyMask;
    if (kinds & InputMonitor::Mouse) {
        selection.mask |= kButtonMask;
        if (withMotion)
            selection.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    }
    xcb_input_xi_select_events(conn, root, 1, &selection.head);
}

// Keys already held when listening starts (Super held while Kelo starts) count as down.
void X11InputMonitor::Impl::seedPressedKeys() {
    const QueryKeymap keys(conn);
    if (!keys)
        return;
    std::bitset<256> down;
    for (int i = 0; i < 256; ++i)
        if (keys->keys[i / 8] & (1u << (i % 8)))
            down.set(std::size_t(i));
    tracker.setDownKeys(down);
}

void X11InputMonitor::Impl::drain() {
    drainQueued = false;
    if (!conn)
        return;
    for (int round = 0; round < kMaxRounds; ++round) {
        while (Reply<xcb_generic_event_t> e{xcb_poll_for_event(conn)}) {
            handle(e.get());
            if (!conn)
                return; // stopped from a slot
        }
        if (xcb_connection_has_error(conn)) {
            qCWarning(lcInput) << "lost the X connection; input monitoring stopped";
            close();
            return;
        }
        if (!dragPending)
            return;
        // Only now, with nothing left queued, is the pointer read: one tick for the
        // newest position, never one per motion event.
        flushDrag();
        if (!conn)
            return;
    }
    // Replies may have pulled more events into xcb's queue, which the socket notifier
    // will not announce: come back on the next turn of the loop.
    if (!drainQueued) {
        drainQueued = true;
        QMetaObject::invokeMethod(
            q, [this] { drain(); }, Qt::QueuedConnection);
    }
}

void X11InputMonitor::Impl::handle(xcb_generic_event_t* event) {
    std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_GE_GENERIC) {
        auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (ge->extension != xinputOpcode)
            return;
        auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
        handleRaw(ge->event_type, raw->detail, raw->time);
    } else if (keyboard.eventBase() != 0 && type == keyboard.eventBase()) {
        if (keyboard.handleEvent(event))
            keymapChanged();
    } else if (type == XCB_MAPPING_NOTIFY) {
        auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
        if (m->request == XCB_MAPPING_POINTER)
            readButtonMap();
        else if (keyboard.reload())
            keymapChanged();
    }
}

// Raw events carry the physical button; a left-handed pointer mapping makes another
// button the primary one.
void X11InputMonitor::Impl::readButtonMap() {
    const GetPointerMapping reply(conn);
    buttonMap.clear();
    if (!reply)
        return;
    const std::uint8_t* map = xcb_get_pointer_mapping_map(reply.get());
    buttonMap.assign(map, map + xcb_get_pointer_mapping_map_length(reply.get()));
}

std::uint32_t X11InputMonitor::Impl::logicalButton(std::uint32_t physical) const {
    if (physical >= 1 && physical <= buttonMap.size())
        return buttonMap[physical - 1];
    return physical;
}

void X11InputMonitor::Impl::keymapChanged() {
    if (tracker.setRoles(keyboard.roles()))
        emit q->modifiersChanged(tracker.modifiers());
}

void X11InputMonitor::Impl::handleRaw(std::uint16_t type, std::uint32_t detail,
                                      std::uint32_t time) {
    switch (type) {
    case XCB_INPUT_RAW_KEY_PRESS:
        key(true, detail, time);
        break;
    case XCB_INPUT_RAW_KEY_RELEASE:
        key(false, detail, time);
        break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
        button(true, detail);
        break;
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        button(false, detail);
        break;
    case XCB_INPUT_RAW_MOTION:
        if (leftDown)
            dragPending = true;
        break;
    default:
        break;
    }
}

void X11InputMonitor::Impl::key(bool press, std::uint32_t keycode, std::uint32_t time) {
    // Events keep their order: a drag tick owed before this key goes out first.
    if (dragPending)
        flushDrag();
    if (!conn)
        return;
    Modifiers before = tracker.modifiers();
    ModifierTracker::Change change = press ? tracker.press(keycode) : tracker.release(keycode);
    if (!change.modifierKey && (kinds & InputMonitor::Keys) && (press || change.wasDown)) {
        KeyEvent e;
        e.keyCode = keyboard.positionCode(keycode);
        // The modifiers held when the key went down; a modifier key itself is no key.
        e.modifiers = before;
        e.autoRepeat = press && change.repeat;
        e.text = keyboard.text(keycode);
        e.nativeKeyCode = keycode;
        e.serverTime = time;
        if (press)
            emit q->keyDown(e);
        else
            emit q->keyUp(e);
    }
    if (change.modifiersChanged && conn)
        emit q->modifiersChanged(tracker.modifiers());
}

void X11InputMonitor::Impl::button(bool press, std::uint32_t button) {
    if (logicalButton(button) != 1 || !(kinds & InputMonitor::Mouse))
        return;
    if (press == leftDown)
        return; // a second press of a button already down (two pointing devices)
    if (dragPending)
        flushDrag();
    if (!conn)
        return;
    leftDown = press;
    selectRaw(press);
    xcb_flush(conn);
    if (press)
        pointerPoll.start();
    else
        pointerPoll.stop();
    emitMouse(press ? MouseEventType::LeftDown : MouseEventType::LeftUp);
}

void X11InputMonitor::Impl::flushDrag() {
    dragPending = false;
    if (leftDown)
        emitMouse(MouseEventType::LeftDragged);
}

// A drag that raw motion did not report: the pointer moved by an absolute move.
void X11InputMonitor::Impl::pollPointer() {
    drain(); // whatever already arrived goes first, in order
    if (!conn || !leftDown || dragPending)
        return;
    const QueryPointer pointer(conn, root);
    // The button already up: its release is on its way and ends the drag.
    if (!pointer || !(pointer->mask & XCB_BUTTON_MASK_1))
        return;
    const Point at{double(pointer->root_x), double(pointer->root_y)};
    if (at != lastLocation)
        emitMouse(MouseEventType::LeftDragged, at);
}

void X11InputMonitor::Impl::emitMouse(MouseEventType type) {
    const QueryPointer pointer(conn, root);
    std::optional<Point> at;
    if (pointer)
        at = Point{double(pointer->root_x), double(pointer->root_y)};
    emitMouse(type, at);
}

void X11InputMonitor::Impl::emitMouse(MouseEventType type, std::optional<Point> location) {
    MouseEvent e;
    e.type = type;
    e.modifiers = tracker.modifiers();
    if (location)
        e.location = *location;
    lastLocation = location;
    emit q->mouseEvent(e);
}

X11InputMonitor::X11InputMonitor(QObject* parent) : InputMonitor(parent), d(new Impl(this)) {
    d->pointerPoll.setTimerType(Qt::PreciseTimer);
    d->pointerPoll.setInterval(kPointerPollMs);
    connect(&d->pointerPoll, &QTimer::timeout, this, [this] { d->pollPointer(); });
}

X11InputMonitor::~X11InputMonitor() {
    stop();
}

bool X11InputMonitor::start(int kinds) {
    if (d->conn && d->kinds == kinds)
        return true;
    stop();
    if (isWaylandSession()) {
        qCDebug(lcInput) << "a Wayland session cannot be watched";
        return false;
    }
    d->kinds = kinds;
    if (!d->open()) {
        d->close();
        return false;
    }
    d->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->conn), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, [this] { d->drain(); });
    // Replies read during start may have queued events already.
    QMetaObject::invokeMethod(
        this, [this] { d->drain(); }, Qt::QueuedConnection);
    return true;
}

void X11InputMonitor::stop() {
    d->close();
}

bool X11InputMonitor::isRunning() const {
    return d->conn != nullptr;
}

} // namespace kelo::platform
