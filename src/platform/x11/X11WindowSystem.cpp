// X11WindowSystem: the watched clients (and their frames), and what their
// events and the root's tell the listeners.
#include "platform/x11/X11WindowSystem.h"

#include <QAbstractEventDispatcher>

namespace kelo::platform::x11 {

X11WindowSystem::X11WindowSystem(XcbConnection& conn, AppIdentityResolver& identity,
                                 QObject* parent)
    : WindowSystem(parent), conn_(conn), reader_(conn), identity_(identity), roundTrips_(conn) {
    conn_.selectEvents(conn_.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    conn_.addListener([this](const xcb_generic_event_t& ev) { onEvent(ev); });
    conn_.addObserver([this](const xcb_generic_event_t& ev) { observe(ev); });
    // Windows that no event of ours describes (not yet watched) are read again
    // after every burst of work.
    if (auto* d = QAbstractEventDispatcher::instance())
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (snapshot_ && !everyListedWindowWatched())
                snapshot_.reset();
        });
    snapshotAgain_.setSingleShot(true);
    snapshotAgain_.setInterval(snapshotAgainAfter);
    connect(&snapshotAgain_, &QTimer::timeout, this, [this] { snapshot(); });
    watchClients();
    lastActive_ = activeWindow().value_or(0);
    // Learns early whether this window manager answers round trips.
    roundTrips_.send();
}

void X11WindowSystem::observe(const xcb_generic_event_t& ev) {
    if (roundTrips_.observe(ev))
        return; // our own window: nothing anyone lists
    noteChange(ev);
}

void X11WindowSystem::watchClients() {
    for (xcb_window_t w : managedClients())
        watch(w);
}

void X11WindowSystem::watch(xcb_window_t client) {
    // Known by id is not enough: the id may now name a newer window, or the
    // selection may have been sent before the window existed.
    if (clients_.count(client) && conn_.eventsSelected(client, watchedClientEvents))
        return;
    clients_.insert(client);
    conn_.selectEvents(client, watchedClientEvents);
    const auto top = topLevelOf(client);
    if (top)
        topLevels_[client] = *top;
    else
        topLevels_.erase(client);
    if (top && *top != client) {
        frameToClient_[*top] = client;
        conn_.selectEvents(*top, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
}

std::optional<xcb_window_t> X11WindowSystem::clientOfWatched(xcb_window_t window) const {
    if (clients_.count(window))
        return window;
    auto it = frameToClient_.find(window);
    if (it != frameToClient_.end())
        return it->second;
    return std::nullopt;
}

void X11WindowSystem::onEvent(const xcb_generic_event_t& ev) {
    switch (ev.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(ev);
        // Reported once per window: the one the event was selected on.
        if (e.event != e.window)
            return;
        if (auto client = clientOfWatched(e.window)) {
            correctFrame(*client);
            if (auto f = frame(*client))
                emit frameChanged(*client, *f);
        }
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(ev);
        if (clients_.count(e.window) && e.parent != conn_.root()) {
            clients_.erase(e.window);
            watch(e.window); // picks up the new frame
        }
        return;
    }
    case XCB_MAP_NOTIFY: {
        auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(ev);
        closed_.erase(e.window);
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        auto& e = reinterpret_cast<const xcb_unmap_notify_event_t&>(ev);
        if (clients_.count(e.window) && closed_.insert(e.window).second)
            emit windowClosed(e.window);
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(ev);
        // The connection forgot its selections when the event was read.
        if (frameToClient_.erase(e.window))
            return;
        placed_.erase(e.window);
        topLevels_.erase(e.window);
        if (clients_.erase(e.window)) {
            if (closed_.insert(e.window).second)
                emit windowClosed(e.window);
            closed_.erase(e.window);
        }
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
        if (e.window == conn_.helperWindow())
            return;
        if (e.window != conn_.root()) {
            if (e.atom == conn_.atom(Atom::NET_FRAME_EXTENTS) ||
                e.atom == conn_.atom(Atom::GTK_FRAME_EXTENTS))
                correctFrame(e.window);
            return;
        }
        if (e.atom == conn_.atom(Atom::NET_CLIENT_LIST)) {
            watchClients();
        } else if (e.atom == conn_.atom(Atom::NET_ACTIVE_WINDOW)) {
            WindowId now = activeWindow().value_or(0);
            if (now != lastActive_) {
                lastActive_ = now;
                emit activeWindowChanged(now);
            }
        }
        return;
    }
    default:
        return;
    }
}

} // namespace kelo::platform::x11
