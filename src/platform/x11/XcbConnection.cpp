/*
 * Gives the program its own X connection: it opens the display, interns the atom table once,
 * creates an unmapped helper window and feeds server events into Qt's event loop. Every event
 * passes through next(): events held by readAhead() come first, then xcb's queue or the socket.
 * Observers see each event once, when it is first read off the socket, and listeners see it later,
 * when it is dispatched, so caches are already invalidated before any listener runs. Event
 * selections are tracked per window in masks_, and their checked requests wait in unconfirmed_
 * until someone asks about that window. The file ends with the property read helpers.
 */
#include "platform/x11/XcbConnection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <poll.h>

#include <cstring>

Q_LOGGING_CATEGORY(lcX11, "kelo.platform")

namespace kelo::platform::x11 {

namespace {
// Same order as the Atom enumeration.
const char* const atomNames[] = {
    "_NET_SUPPORTED",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_CURRENT_DESKTOP",
    "_NET_WORKAREA",
    "_NET_WM_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "_NET_WM_ICON",
    "_NET_FRAME_EXTENTS",
    "_GTK_FRAME_EXTENTS",
    "_GTK_APPLICATION_ID",
    "_KDE_NET_WM_DESKTOP_FILE",
    "_NET_MOVERESIZE_WINDOW",
    "_NET_WM_MOVERESIZE",
    "_NET_WM_STRUT",
    "_NET_WM_STRUT_PARTIAL",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_REQUEST_FRAME_EXTENTS",
    "WM_STATE",
    "UTF8_STRING",
    "_KELO_TIMESTAMP",
};
// Only the count is checked; atom() indexes atoms_ by enum value, so the two lists must also stay
// in the same order.
static_assert(sizeof(atomNames) / sizeof(atomNames[0]) == static_cast<int>(Atom::Count));
} // namespace

std::unique_ptr<XcbConnection> XcbConnection::open(const QByteArray& display) {
    int screen = 0;
    // A null display name makes xcb use $DISPLAY; `screen` receives the preferred screen number.
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    // A failed connect still returns a connection object that has to be released.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(c, screen));
}

XcbConnection::XcbConnection(xcb_connection_t* conn, int screenNumber)
    : conn_(conn), screenNumber_(screenNumber) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
    // Steps through the setup's screen list to the chosen screen.
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    screen_ = it.data;
    internAtoms();

    helper_ = xcb_generate_id(conn_);
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A 1x1 input-only window at -1,-1 that is never mapped; its selected property changes are
    // what serverTime() waits for.
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, helper_, root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // Recorded here directly, since the mask was set at creation and needs no checked request.
    masks_[helper_] = mask;
    xcb_flush(conn_);

    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(conn_), QSocketNotifier::Read, this);
    // A readable socket reads and dispatches everything that has arrived.
    connect(notifier_, &QSocketNotifier::activated, this, [this] { dispatchPending(); });
    // Replies read while waiting may have queued events behind them; the socket
    // is then quiet, so also look at the queue on every turn of the event loop.
    if (auto* d = QAbstractEventDispatcher::instance()) {
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { dispatchQueued(); });
        connect(d, &QAbstractEventDispatcher::awake, this, [this] { dispatchQueued(); });
    }
}

XcbConnection::~XcbConnection() {
    delete notifier_;
    // Requests still waiting for an answer are dropped while the connection lives.
    unconfirmed_.clear();
    xcb_disconnect(conn_);
}

void XcbConnection::internAtoms() {
    atoms_ = x11::internAtoms(conn_,
                              std::vector<QByteArray>(std::begin(atomNames), std::end(atomNames)));
}

xcb_atom_t XcbConnection::internAtom(const QByteArray& name) {
    // One round trip for a single name.
    return x11::internAtoms(conn_, {name}).front();
}

std::optional<std::uint8_t> XcbConnection::extensionEvent(xcb_extension_t* ext) {
    const xcb_query_extension_reply_t* r = xcb_get_extension_data(conn_, ext);
    if (!r || !r->present)
        return std::nullopt;
    // Extension event codes are offsets from this base.
    return r->first_event;
}

void XcbConnection::selectEvents(xcb_window_t window, std::uint32_t mask) {
    std::uint32_t& current = masks_[window];
    // Nothing is sent when the mask is already covered: with STRUCTURE_NOTIFY|PROPERTY_CHANGE
    // selected, asking for PROPERTY_CHANGE again ORs to the same value and returns.
    if ((current | mask) == current)
        return;
    // The request carries the whole accumulated mask, because setting XCB_CW_EVENT_MASK replaces
    // the selection rather than adding to it.
    current |= mask;
    // Checked, so that a selection sent before the window existed is not taken
    // for one that holds; the answer is read only when someone asks.
    // A selection still unconfirmed is dropped: the newer request says it all.
    unconfirmed_[window] = CheckedRequest(
        conn_, xcb_change_window_attributes_checked(conn_, window, XCB_CW_EVENT_MASK, &current));
    // Windows nobody asks about still leave an answer pending: settle them now
    // and then (at most one round trip).
    if (unconfirmed_.size() > 256)
        settleSelections();
}

bool XcbConnection::eventsSelected(xcb_window_t window, std::uint32_t mask) {
    // Reading the pending check settles it; on failure both maps forget the window, so a later
    // selectEvents() sends the selection again.
    if (auto pending = unconfirmed_.find(window); pending != unconfirmed_.end()) {
        const bool failed = !pending->second.succeeded();
        unconfirmed_.erase(pending);
        if (failed) {
            masks_.erase(window);
            return false;
        }
    }
    auto it = masks_.find(window);
    // With mask 0, as settleSelections() passes, this is true whenever the window is still known.
    return it != masks_.end() && (it->second & mask) == mask;
}

void XcbConnection::settleSelections() {
    // The keys are copied first, because eventsSelected() erases from unconfirmed_ and would
    // invalidate a live iteration.
    std::vector<xcb_window_t> windows;
    windows.reserve(unconfirmed_.size());
    for (const auto& [w, cookie] : unconfirmed_)
        windows.push_back(w);
    for (xcb_window_t w : windows)
        eventsSelected(w, 0);
}

void XcbConnection::forgetWindow(xcb_window_t window) {
    masks_.erase(window);
    unconfirmed_.erase(window);
}

bool XcbConnection::succeeded(xcb_void_cookie_t cookie) {
    return CheckedRequest(conn_, cookie).succeeded();
}

xcb_timestamp_t XcbConnection::serverTime() {
    xcb_atom_t prop = atom(Atom::KELO_TIMESTAMP);
    // Appending zero bytes leaves the value unchanged but still makes the server send a
    // PropertyNotify that carries its current time.
    xcb_change_property(conn_, XCB_PROP_MODE_APPEND, helper_, prop, XCB_ATOM_INTEGER, 32, 0,
                        nullptr);
    xcb_flush(conn_);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    waitForEvent(
        [&](const xcb_generic_event_t& ev) {
            // The mask strips the bit that marks events sent by another client.
            if ((ev.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
            if (p.window != helper_ || p.atom != prop)
                return false;
            // If no matching event arrives within 500 ms, the answer stays XCB_CURRENT_TIME.
            time = p.time;
            return true;
        },
        std::chrono::milliseconds(500));
    return time;
}

void XcbConnection::dispatch(const xcb_generic_event_t& ev) {
    // A response type of 0 marks an error, not an event.
    if (ev.response_type == 0)
        return; // an error of an unchecked request: a window that went away
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i](ev);
}

void XcbConnection::observe(const xcb_generic_event_t& ev) {
    if (ev.response_type == 0)
        return;
    // What was selected on a destroyed window ends with it, now: its id may come
    // back for a new window before the listeners hear of this one's end.
    if ((ev.response_type & 0x7f) == XCB_DESTROY_NOTIFY)
        forgetWindow(reinterpret_cast<const xcb_destroy_notify_event_t&>(ev).window);
    for (std::size_t i = 0; i < observers_.size(); ++i)
        observers_[i](ev);
}

void XcbConnection::readAhead() {
    // Each event is observed now and kept in held_, so later dispatches hand them out in arrival
    // order before anything newer.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(conn_)) {
        Reply<xcb_generic_event_t> ev(raw);
        observe(*ev);
        held_.push_back(std::move(ev));
    }
}

Reply<xcb_generic_event_t> XcbConnection::next(bool readSocket) {
    // Held events were read off before anything xcb still queues, so they go first to keep the
    // order.
    if (!held_.empty()) {
        Reply<xcb_generic_event_t> ev = std::move(held_.front());
        held_.pop_front();
        return ev;
    }
    // With readSocket false, only xcb's own queue is looked at, with no system call.
    Reply<xcb_generic_event_t> ev(readSocket ? xcb_poll_for_event(conn_)
                                             : xcb_poll_for_queued_event(conn_));
    // Held events were observed in readAhead(), so each event reaches the observers exactly once.
    if (ev)
        observe(*ev);
    return ev;
}

void XcbConnection::dispatchPending() {
    while (auto ev = next(true))
        dispatch(*ev);
}

void XcbConnection::dispatchQueued() {
    while (auto ev = next(false))
        dispatch(*ev);
}

bool XcbConnection::waitForEvent(const std::function<bool(const xcb_generic_event_t&)>& done,
                                 std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    // Requests are flushed first, so the server can answer before the wait begins.
    xcb_flush(conn_);
    for (;;) {
        bool matched = false;
        // Draining continues after a match, so no event is left waiting for the next socket
        // notification.
        while (auto ev = next(true)) {
            dispatch(*ev);
            // `done` is not called after its first match, and never for errors.
            if (!matched && ev->response_type != 0 && done(*ev))
                matched = true;
        }
        if (matched)
            return true;
        if (hasError())
            return false;
        // Remaining time, for example 380 ms for a 500 ms timeout after 120 ms have passed.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // Blocks until the socket is readable or the time runs out; the next turn of the loop
        // reads what came in.
        pollfd pfd{xcb_get_file_descriptor(conn_), POLLIN, 0};
        ::poll(&pfd, 1, static_cast<int>(left.count()));
    }
}

PropertyCookie requestProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                               xcb_atom_t type, std::uint32_t maxLongs) {
    // No delete, offset 0; maxLongs counts 32-bit units, so the default of 4096 asks for up to 16
    // KiB.
    return {c, xcb_get_property(c, 0, w, property, type, 0, maxLongs)};
}

PropertyCookie takeProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                            std::uint32_t maxLongs) {
    // With delete set, the server removes the property only when the read reaches its end
    // (bytes_after is 0).
    return {c, xcb_get_property(c, 1, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLongs)};
}

std::optional<PropertyValue> readProperty(PropertyCookie cookie) {
    const xcb_get_property_reply_t* r = cookie.get();
    if (!r)
        return std::nullopt;
    return propertyValue(*r);
}

std::optional<PropertyValue> propertyValue(const xcb_get_property_reply_t& reply) {
    // A type of None means the property does not exist on the window.
    if (reply.type == XCB_NONE)
        return std::nullopt;
    PropertyValue v;
    v.type = reply.type;
    v.format = reply.format;
    v.bytesAfter = reply.bytes_after;
    // Bytes, already multiplied out by the format.
    const int len = xcb_get_property_value_length(&reply);
    if (len > 0)
        v.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(&reply)), len);
    return v;
}

std::vector<std::uint32_t> PropertyValue::cardinals() const {
    std::vector<std::uint32_t> out;
    // Only format 32 is split into items, and fewer than 4 bytes give an empty list.
    if (format != 32 || bytes.size() < 4)
        return out;
    // The size is rounded down to whole items, so 10 bytes give 2 items; memcpy avoids relying on
    // the byte buffer's alignment.
    out.resize(std::size_t(bytes.size()) / 4);
    std::memcpy(out.data(), bytes.constData(), out.size() * 4);
    return out;
}

} // namespace kelo::platform::x11
