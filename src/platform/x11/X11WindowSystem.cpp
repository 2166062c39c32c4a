#include "platform/x11/X11WindowSystem.h"

#include <QAbstractEventDispatcher>

#include <algorithm>
#include <cmath>
#include <deque>

namespace kelo::platform::x11 {

namespace {
// Deeper than any real window tree; a hostile or broken tree stops here.
constexpr int maxTreeDepth = 64;
// Windows looked at when searching a frame's subtree for its client.
constexpr int maxSubtreeWindows = 256;
// _NET_WM_ICON read limit: 4 MiB of pixels.
constexpr std::uint32_t maxIconLongs = 1u << 20;

constexpr std::uint32_t sourcePager = 2;
constexpr std::uint32_t watchedClientEvents =
    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr std::uint32_t moveResizeXYWH = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);

int layerOf(WindowKind kind) {
    return kind == WindowKind::Normal || kind == WindowKind::Dialog ? 0 : 3;
}
} // namespace

X11WindowSystem::X11WindowSystem(XcbConnection& conn, AppIdentityResolver& identity,
                                 QObject* parent)
    : WindowSystem(parent), conn_(conn), reader_(conn), identity_(identity) {
    conn_.selectEvents(conn_.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    conn_.addListener([this](const xcb_generic_event_t& ev) { onEvent(ev); });
    conn_.addObserver([this](const xcb_generic_event_t& ev) { observe(ev); });
    // Windows that no event of ours describes (not yet watched) are read again
    // after every burst of work.
    if (auto* d = QAbstractEventDispatcher::instance())
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { snapshot_.reset(); });
    watchClients();
    lastActive_ = activeWindow().value_or(0);
    // Learns early whether this window manager answers round trips.
    sendRoundTrip();
}

std::vector<xcb_window_t> X11WindowSystem::managedClients() {
    return reader_.windowListProperty(Atom::NET_CLIENT_LIST).value_or(std::vector<xcb_window_t>{});
}

bool X11WindowSystem::makesStale(const xcb_generic_event_t& ev) const {
    switch (ev.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_REPARENT_NOTIFY:
        return true;
    case XCB_PROPERTY_NOTIFY:
        // Our own timestamp requests change nothing anyone lists.
        return reinterpret_cast<const xcb_property_notify_event_t&>(ev).atom !=
               conn_.atom(Atom::KELO_TIMESTAMP);
    default:
        return false;
    }
}

void X11WindowSystem::observe(const xcb_generic_event_t& ev) {
    if ((ev.response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
        if (p.window == conn_.helperWindow()) {
            if (p.atom == conn_.atom(Atom::NET_FRAME_EXTENTS) &&
                p.state == XCB_PROPERTY_NEW_VALUE && roundTripsAnswered_ < roundTripsSent_) {
                ++roundTripsAnswered_;
                windowManagerAnswers_ = true;
            }
            return; // our own window: nothing anyone lists
        }
        if (p.window == conn_.root() && p.atom == conn_.atom(Atom::NET_SUPPORTING_WM_CHECK)) {
            // Another window manager: it will not answer what was sent to the last one.
            roundTripsAnswered_ = roundTripsSent_;
            windowManagerAnswers_ = false;
        }
    }
    if (!makesStale(ev))
        return;
    snapshot_.reset();
    const int type = ev.response_type & 0x7f;
    xcb_window_t changed = XCB_NONE;
    if (type == XCB_PROPERTY_NOTIFY)
        changed = reinterpret_cast<const xcb_property_notify_event_t&>(ev).window;
    else if (type == XCB_DESTROY_NOTIFY)
        changed = reinterpret_cast<const xcb_destroy_notify_event_t&>(ev).window;
    if (changed != XCB_NONE)
        properties_.erase(changed);
    // Modular comparison: sequence numbers wrap.
    if (readingSince_ && std::int32_t(ev.full_sequence - *readingSince_) >= 0) {
        readOvertaken_ = true;
        if (changed != XCB_NONE)
            changedWhileReading_.insert(changed);
    }
}

void X11WindowSystem::keepProperties(const ClientFacts& facts) {
    // Kept only while the window reports its changes: a selection sent before the
    // window existed (its id taken from an older listing) reports nothing, and
    // the cache would then hand this window's facts to the next one with its id.
    if (facts.exists && !changedWhileReading_.count(facts.window) &&
        conn_.eventsSelected(facts.window, watchedClientEvents))
        properties_[facts.window] = facts;
}

const X11WindowSystem::Snapshot* X11WindowSystem::snapshot() {
    conn_.readAhead(); // what already arrived may make the kept one stale
    if (snapshot_)
        return &*snapshot_;
    xcb_connection_t* c = conn_.raw();
    const xcb_window_t root = conn_.root();
    // One round trip: the root's lists and, for the windows of the last listing,
    // their positions (and the properties of those whose cached ones went stale),
    // all sent before the first reply is read.
    std::vector<xcb_window_t> cachedOnes, freshOnes;
    for (xcb_window_t w : lastOrder_)
        (properties_.count(w) ? cachedOnes : freshOnes).push_back(w);
    for (xcb_window_t w : freshOnes)
        watch(w); // before reading, so that a later change is reported
    auto stackingCookie = requestProperty(c, root, conn_.atom(Atom::NET_CLIENT_LIST_STACKING),
                                          XCB_ATOM_WINDOW, 65536);
    readingSince_ = stackingCookie.sequence();
    readOvertaken_ = false;
    changedWhileReading_.clear();
    auto positions = reader_.send(cachedOnes, ClientReader::Position);
    auto wholes = reader_.send(freshOnes, ClientReader::Position | ClientReader::Properties);
    auto listCookie =
        requestProperty(c, root, conn_.atom(Atom::NET_CLIENT_LIST), XCB_ATOM_WINDOW, 65536);
    auto activeCookie =
        requestProperty(c, root, conn_.atom(Atom::NET_ACTIVE_WINDOW), XCB_GET_PROPERTY_TYPE_ANY, 1);
    auto desktopCookie = requestProperty(c, root, conn_.atom(Atom::NET_CURRENT_DESKTOP),
                                         XCB_GET_PROPERTY_TYPE_ANY, 1);
    auto listOf = [](PropertyCookie& cookie) -> std::optional<std::vector<xcb_window_t>> {
        auto v = readProperty(std::move(cookie));
        if (!v || v->format != 32)
            return std::nullopt;
        return v->cardinals();
    };
    auto firstOf = [](PropertyCookie& cookie) -> std::optional<std::uint32_t> {
        auto v = readProperty(std::move(cookie));
        if (!v || v->cardinals().empty())
            return std::nullopt;
        return v->cardinals().front();
    };
    auto stacking = listOf(stackingCookie);
    auto clients = listOf(listCookie);
    Snapshot snap;
    snap.active = firstOf(activeCookie).value_or(XCB_NONE);
    snap.currentDesktop = firstOf(desktopCookie);
    std::vector<xcb_window_t> order;
    if (stacking) {
        order.assign(stacking->rbegin(), stacking->rend()); // the property is bottom to top
    } else if (clients) {
        // Some window managers (xfwm4) publish no stacking list until a second
        // window has existed: the client list then, newest first, with the
        // active window in front.
        order.assign(clients->rbegin(), clients->rend());
        if (auto it = std::find(order.begin(), order.end(), snap.active); it != order.end())
            std::rotate(order.begin(), it, it + 1);
    } else {
        readingSince_.reset();
        return nullptr;
    }
    std::unordered_map<xcb_window_t, ClientFacts> placed;
    for (ClientFacts& f : reader_.receive(*positions))
        placed[f.window] = f;
    std::vector<ClientFacts> whole = reader_.receive(*wholes);
    // Changes reported before these replies: a cached window they name is read again.
    conn_.readAhead();
    for (ClientFacts& f : whole) {
        keepProperties(f);
        placed[f.window] = std::move(f);
    }
    std::vector<xcb_window_t> missing; // new in the list, or its cached properties went stale
    for (xcb_window_t w : order)
        if (!placed.count(w) || !properties_.count(w))
            missing.push_back(w);
    if (!missing.empty()) {
        for (xcb_window_t w : missing)
            watch(w);
        auto read = reader_.read(missing, ClientReader::Position | ClientReader::Properties);
        // A window destroyed before these replies (its id maybe reused) is seen first.
        conn_.readAhead();
        for (ClientFacts& f : read) {
            keepProperties(f);
            placed[f.window] = std::move(f);
        }
    }
    snap.facts.reserve(order.size());
    for (xcb_window_t w : order) {
        const ClientFacts& where = placed[w];
        auto props = properties_.find(w);
        ClientFacts f = props != properties_.end() ? props->second : where;
        f.window = w;
        f.exists = where.exists;
        f.viewable = where.viewable;
        f.clientRect = where.clientRect;
        snap.facts.push_back(std::move(f));
    }
    lastOrder_ = order;
    conn_.readAhead(); // whatever else arrived with the replies
    readingSince_.reset();
    if (readOvertaken_) {
        overtaken_ = std::move(snap);
        return &*overtaken_;
    }
    snapshot_ = std::move(snap);
    return &*snapshot_;
}

const ClientFacts* X11WindowSystem::snapshotFacts(xcb_window_t window) {
    conn_.readAhead();
    if (!snapshot_)
        return nullptr;
    for (const ClientFacts& f : snapshot_->facts)
        if (f.window == window)
            return f.exists ? &f : nullptr;
    return nullptr;
}

std::optional<std::vector<xcb_window_t>> X11WindowSystem::frontToBack() {
    const Snapshot* snap = snapshot();
    if (!snap)
        return std::nullopt;
    std::vector<xcb_window_t> out;
    out.reserve(snap->facts.size());
    for (const ClientFacts& f : snap->facts)
        out.push_back(f.window);
    return out;
}

std::vector<xcb_window_t> X11WindowSystem::stackingFrontToBack() {
    return frontToBack().value_or(std::vector<xcb_window_t>{});
}

std::vector<ClientFacts> X11WindowSystem::frontToBackFacts() {
    const Snapshot* snap = snapshot();
    return snap ? snap->facts : std::vector<ClientFacts>{};
}

std::optional<std::vector<RawWindowEntry>> X11WindowSystem::windowList() {
    const Snapshot* snap = snapshot();
    if (!snap)
        return std::nullopt;
    // Copied: watching a new window below may read events and drop the snapshot.
    const auto facts = snap->facts;
    const auto current = snap->currentDesktop;
    const xcb_atom_t hidden = conn_.atom(Atom::NET_WM_STATE_HIDDEN);

    std::vector<RawWindowEntry> out;
    out.reserve(facts.size());
    for (const ClientFacts& f : facts) {
        if (!f.exists || !f.viewable || f.hasState(hidden))
            continue;
        if (f.desktop && *f.desktop != 0xFFFFFFFFu && current && *f.desktop != *current)
            continue;
        if (f.kind == WindowKind::Desktop || f.kind == WindowKind::Dock)
            continue;
        watch(f.window);
        RawWindowEntry e;
        e.number = f.window;
        e.ownerPid = f.pid;
        AppIdentity id = identity_.resolve(f);
        if (!id.name.isEmpty())
            e.ownerName = id.name;
        e.layer = layerOf(f.kind);
        e.name = f.title.value_or(QString());
        e.bounds = f.outer();
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<Rect> X11WindowSystem::frame(WindowId window) {
    if (const ClientFacts* known = snapshotFacts(window))
        return known->outer();
    auto f = reader_.readOne(window, ClientReader::Geometry);
    if (!f)
        return std::nullopt;
    return f->outer();
}

bool X11WindowSystem::exists(xcb_window_t window) {
    return bool(GetWindowAttributes(conn_.raw(), window));
}

std::uint32_t X11WindowSystem::sendRootMessage(xcb_window_t window, xcb_atom_t type,
                                               const std::uint32_t (&data)[5]) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    std::copy(std::begin(data), std::end(data), ev.data.data32);
    return xcb_send_event(conn_.raw(), 0, conn_.root(),
                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                          reinterpret_cast<const char*>(&ev))
        .sequence;
}

void X11WindowSystem::sendMoveResize(xcb_window_t window, const MoveResize& m) {
    sendRootMessage(window, conn_.atom(Atom::NET_MOVERESIZE_WINDOW),
                    {m.gravity | moveResizeXYWH | (sourcePager << 12), std::uint32_t(m.x),
                     std::uint32_t(m.y), std::uint32_t(m.width), std::uint32_t(m.height)});
    conn_.flush();
}

void X11WindowSystem::correctFrame(xcb_window_t window) {
    auto it = placed_.find(window);
    if (it == placed_.end())
        return;
    PlacedFrame& p = it->second;
    auto f = reader_.readOne(window, ClientReader::Geometry | ClientReader::State);
    if (!f || std::chrono::steady_clock::now() > p.until) {
        placed_.erase(it);
        return;
    }
    for (Atom a : {Atom::NET_WM_STATE_MAXIMIZED_VERT, Atom::NET_WM_STATE_MAXIMIZED_HORZ,
                   Atom::NET_WM_STATE_FULLSCREEN})
        if (f->hasState(conn_.atom(a)))
            return; // the window manager has not yet taken the state away
    if (f->wmExtents == p.wm && f->gtkExtents == p.gtk) {
        // Sized with the extents that hold: the window manager's own answer
        // (a size step, a minimum) stands from here on.
        placed_.erase(it);
        return;
    }
    // Twice at most: a window manager that keeps changing its extents is not chased.
    auto m = moveResizeFor(p.outer, f->wmExtents, f->gtkExtents, f->winGravity);
    if (!m || ++p.corrections > 2) {
        placed_.erase(it);
        return;
    }
    p.wm = f->wmExtents;
    p.gtk = f->gtkExtents;
    sendMoveResize(window, *m);
}

bool X11WindowSystem::requestFrame(WindowId window, const Rect& outer) {
    if (!outer.isFinite())
        return false;
    placed_.erase(window); // an earlier request's correction would undo this one
    std::optional<ClientFacts> f;
    if (const ClientFacts* known = snapshotFacts(window))
        f = *known;
    else
        f = reader_.readOne(window, ClientReader::Geometry | ClientReader::State);
    if (!f)
        return false;
    auto m = moveResizeFor(outer, f->wmExtents, f->gtkExtents, f->winGravity);
    if (!m)
        return false;
    watch(window);
    const xcb_atom_t netState = conn_.atom(Atom::NET_WM_STATE);
    const xcb_atom_t vert = conn_.atom(Atom::NET_WM_STATE_MAXIMIZED_VERT);
    const xcb_atom_t horz = conn_.atom(Atom::NET_WM_STATE_MAXIMIZED_HORZ);
    const xcb_atom_t full = conn_.atom(Atom::NET_WM_STATE_FULLSCREEN);
    // A maximized or full-screen window ignores moves until the state is gone.
    std::uint32_t stateSent = 0;
    if (f->hasState(vert) || f->hasState(horz))
        stateSent = sendRootMessage(window, netState, {0, vert, horz, sourcePager, 0});
    if (f->hasState(full))
        stateSent = sendRootMessage(window, netState, {0, full, 0, sourcePager, 0});
    if (f->hasState(vert) || f->hasState(horz) || f->hasState(full)) {
        // The frame's extents differ while maximized (no borders): wait, bounded,
        // for the state to go, then size the client with the extents it has then.
        auto cleared = [&] {
            auto now = reader_.readOne(window, ClientReader::State);
            return !now || !(now->hasState(vert) || now->hasState(horz) || now->hasState(full));
        };
        // The window manager's whole answer: after leaving the state openbox
        // restores the frame the window had before, and the move must come after
        // that, never race it. A window manager that answers no round trip is
        // taken as done once the state is gone and the extents are back (openbox
        // writes the state first and the new extents after it).
        const std::uint64_t trip = sendRoundTrip();
        bool stateGone = false, extentsChanged = false;
        const xcb_atom_t extents = conn_.atom(Atom::NET_FRAME_EXTENTS);
        conn_.waitForEvent(
            [&](const xcb_generic_event_t& ev) {
                if (roundTripAnswered(trip))
                    return true;
                if (windowManagerAnswers_ || (ev.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
                // Only the window manager's answer counts, not the changes it made
                // when the window was maximized, still unread (an event carries the
                // sequence of the last request processed before it).
                if (p.window != window || std::int32_t(ev.full_sequence - stateSent) < 0)
                    return false;
                if (p.atom == netState && !stateGone)
                    stateGone = cleared();
                if (p.atom == extents && stateGone)
                    extentsChanged = true;
                return stateGone && extentsChanged;
            },
            std::chrono::milliseconds(300));
        f = reader_.readOne(window, ClientReader::Geometry | ClientReader::State);
        if (!f)
            return false;
        m = moveResizeFor(outer, f->wmExtents, f->gtkExtents, f->winGravity);
        if (!m)
            return false;
    }
    sendMoveResize(window, *m);
    // The extents may still change (under load the wait above ends first); the
    // next configure or extents change then corrects the size once.
    placed_[window] = {outer, f->wmExtents, f->gtkExtents, 0,
                       std::chrono::steady_clock::now() + std::chrono::seconds(10)};
    return true;
}

bool X11WindowSystem::frameSettled(xcb_window_t window) {
    auto f = reader_.readOne(window, ClientReader::Geometry);
    auto top = topLevelOf(window);
    if (!f || !top || *top == window)
        return true;
    const GetGeometry g(conn_.raw(), *top);
    if (!g)
        return true;
    // The window manager moves its frame and the client in separate requests;
    // until both are done the client does not sit inside the frame's extents.
    const FrameExtents& e = f->wmExtents;
    Rect frame{double(g->x), double(g->y), double(g->width + 2 * g->border_width),
               double(g->height + 2 * g->border_width)};
    return frame == outerFrame(f->clientRect, e, {});
}

std::uint64_t X11WindowSystem::sendRoundTrip() {
    sendRootMessage(conn_.helperWindow(), conn_.atom(Atom::NET_REQUEST_FRAME_EXTENTS),
                    {0, 0, 0, 0, 0});
    conn_.flush();
    return ++roundTripsSent_;
}

std::optional<WindowSystem::FrameAnswer>
X11WindowSystem::awaitFrameAnswer(WindowId window, std::chrono::milliseconds timeout) {
    if (!exists(window))
        return std::nullopt;
    watch(window);
    const std::uint64_t trip = sendRoundTrip();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    bool gone = false;
    bool configured = false;
    auto progress = [&](const xcb_generic_event_t& ev) {
        int type = ev.response_type & 0x7f;
        if (type == XCB_CONFIGURE_NOTIFY) {
            auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(ev);
            if (c.window == window || clientOfWatched(c.window) == window) {
                configured = true;
                return true;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            auto& d = reinterpret_cast<const xcb_destroy_notify_event_t&>(ev);
            gone = gone || d.window == window;
            return d.window == window;
        }
        return roundTripAnswered(trip);
    };
    for (;;) {
        if (gone)
            return std::nullopt;
        // Done once the window manager has answered the round trip sent after
        // the requests (so its configures for them have all been read); one that
        // answers none is taken at its word once it moved the window. Either way
        // the frame must have settled: openbox configures the frame and the
        // client in separate requests.
        const bool dealtWith = roundTripAnswered(trip) || (!windowManagerAnswers_ && configured);
        if (dealtWith && frameSettled(window)) {
            if (auto f = frame(window))
                return FrameAnswer{*f, true};
            return std::nullopt;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !conn_.waitForEvent(progress, left))
            break;
    }
    if (gone)
        return std::nullopt;
    if (auto f = frame(window))
        return FrameAnswer{*f, false};
    return std::nullopt;
}

std::vector<WindowId> X11WindowSystem::windowsOfProcess(Pid pid) {
    return windowsOfProcesses({pid});
}

std::vector<WindowId> X11WindowSystem::windowsOfProcesses(const std::vector<Pid>& pids) {
    // The window manager updates its two lists one after the other; a window
    // that is already stacked counts too.
    std::vector<xcb_window_t> windows = managedClients();
    for (xcb_window_t w : stackingFrontToBack())
        if (std::find(windows.begin(), windows.end(), w) == windows.end())
            windows.push_back(w);
    const auto facts = reader_.read(windows, ClientReader::Identity);
    std::vector<WindowId> out;
    for (Pid pid : pids)
        for (const ClientFacts& f : facts)
            if (f.exists && f.pid == pid &&
                std::find(out.begin(), out.end(), f.window) == out.end())
                out.push_back(f.window);
    return out;
}

std::optional<QString> X11WindowSystem::title(WindowId window) {
    auto f = reader_.readOne(window, ClientReader::Title);
    if (!f)
        return std::nullopt;
    return f->title.value_or(QString());
}

std::vector<std::optional<QString>> X11WindowSystem::titles(const std::vector<WindowId>& windows) {
    std::vector<xcb_window_t> ids(windows.begin(), windows.end());
    std::vector<std::optional<QString>> out;
    for (const ClientFacts& f : reader_.read(ids, ClientReader::Title))
        out.push_back(f.exists ? std::optional<QString>(f.title.value_or(QString()))
                               : std::nullopt);
    return out;
}

std::optional<Pid> X11WindowSystem::pidOf(WindowId window) {
    if (const ClientFacts* known = snapshotFacts(window))
        return known->pid;
    // A frame or decoration belongs to the window manager's process; ask its client.
    xcb_window_t w = clientWindowOf(window).value_or(window);
    auto f = reader_.readOne(w, ClientReader::Identity);
    return f ? f->pid : std::nullopt;
}

std::optional<QString> X11WindowSystem::windowClass(WindowId window) {
    auto f = reader_.readOne(window, ClientReader::Identity);
    if (!f || !f->exists || f->wmClass.className.isEmpty())
        return std::nullopt;
    return f->wmClass.className;
}

std::optional<WindowId> X11WindowSystem::activeWindow() {
    if (const Snapshot* snap = snapshot()) {
        if (snap->active == XCB_NONE)
            return std::nullopt;
        for (const ClientFacts& f : snap->facts)
            if (f.window == snap->active)
                return snap->active; // listed, so managed
    }
    auto a = reader_.cardinalProperty(conn_.root(), Atom::NET_ACTIVE_WINDOW);
    if (!a || *a == XCB_NONE || !reader_.hasWmState(*a))
        return std::nullopt;
    return *a;
}

std::optional<WindowId> X11WindowSystem::deepestWindowAt(Point p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > 32767 ||
        std::abs(p.y) > 32767)
        return std::nullopt;
    auto x = std::int16_t(std::floor(p.x)), y = std::int16_t(std::floor(p.y));
    xcb_connection_t* c = conn_.raw();
    xcb_window_t current = conn_.root();
    for (int depth = 0; depth < maxTreeDepth; ++depth) {
        const TranslateCoordinates r(c, conn_.root(), current, x, y);
        if (!r || r->child == XCB_NONE)
            break;
        current = r->child;
    }
    if (current == conn_.root())
        return std::nullopt; // the desktop background
    return current;
}

std::optional<WindowId> X11WindowSystem::parentOf(WindowId window) {
    if (window == conn_.root())
        return std::nullopt;
    const QueryTree r(conn_.raw(), window);
    if (!r || r->parent == XCB_NONE)
        return std::nullopt;
    return r->parent;
}

bool X11WindowSystem::isClientWindow(WindowId window) {
    return reader_.hasWmState(window);
}

std::optional<xcb_window_t> X11WindowSystem::topLevelOf(xcb_window_t window) {
    xcb_window_t current = window;
    for (int depth = 0; depth < maxTreeDepth; ++depth) {
        auto parent = parentOf(current);
        if (!parent)
            return std::nullopt;
        if (*parent == conn_.root())
            return current;
        current = *parent;
    }
    return std::nullopt;
}

std::optional<xcb_window_t> X11WindowSystem::searchSubtree(xcb_window_t window) {
    xcb_connection_t* c = conn_.raw();
    std::deque<std::pair<xcb_window_t, int>> queue{{window, 0}};
    int seen = 0;
    while (!queue.empty() && seen < maxSubtreeWindows) {
        auto [w, depth] = queue.front();
        queue.pop_front();
        ++seen;
        if (reader_.hasWmState(w))
            return w;
        if (depth >= 4)
            continue;
        const QueryTree r(c, w);
        if (!r)
            continue;
        const xcb_window_t* kids = xcb_query_tree_children(r.get());
        int n = xcb_query_tree_children_length(r.get());
        for (int i = n - 1; i >= 0; --i) // topmost first
            queue.emplace_back(kids[i], depth + 1);
    }
    return std::nullopt;
}

std::optional<WindowId> X11WindowSystem::clientWindowOf(WindowId window) {
    if (window == conn_.root() || !exists(window))
        return std::nullopt;
    if (auto known = clientOfWatched(window))
        return *known;
    // The window itself or one of its ancestors (a client's own sub-window).
    xcb_window_t current = window;
    for (int depth = 0; depth < maxTreeDepth && current != conn_.root(); ++depth) {
        if (reader_.hasWmState(current))
            return current;
        auto parent = parentOf(current);
        if (!parent)
            break;
        current = *parent;
    }
    // A frame or a title bar: the client sits somewhere in the frame's subtree.
    if (auto top = topLevelOf(window))
        return searchSubtree(*top);
    return std::nullopt;
}

bool X11WindowSystem::raise(WindowId window) {
    if (!exists(window))
        return false;
    xcb_timestamp_t time = conn_.serverTime();
    std::uint32_t current = lastActive_;
    sendRootMessage(window, conn_.atom(Atom::NET_ACTIVE_WINDOW),
                    {sourcePager, time, current, 0, 0});
    conn_.flush();
    return true;
}

std::optional<std::uint32_t> X11WindowSystem::currentDesktop() {
    auto v = readProperty(requestProperty(
        conn_.raw(), conn_.root(), conn_.atom(Atom::NET_CURRENT_DESKTOP), XCB_ATOM_CARDINAL, 1));
    if (!v || v->cardinals().empty())
        return std::nullopt;
    return v->cardinals().front();
}

bool X11WindowSystem::isOnScreen(const ClientFacts& f, std::optional<std::uint32_t> current) {
    if (!f.exists || !f.viewable || f.hasState(conn_.atom(Atom::NET_WM_STATE_HIDDEN)))
        return false;
    return !f.desktop || *f.desktop == 0xFFFFFFFFu || !current || *f.desktop == *current;
}

bool X11WindowSystem::bringOnScreen(WindowId window, std::chrono::milliseconds timeout) {
    constexpr unsigned fields = ClientReader::Position | ClientReader::State;
    auto f = reader_.readOne(window, fields);
    if (!f || !f->exists)
        return false;
    const auto current = currentDesktop();
    if (isOnScreen(*f, current))
        return true;
    watch(window);
    // First onto this desktop, so that the activation below restores it here
    // rather than taking the user to the desktop it was on.
    if (current && f->desktop && *f->desktop != 0xFFFFFFFFu && *f->desktop != *current)
        sendRootMessage(window, conn_.atom(Atom::NET_WM_DESKTOP), {*current, sourcePager, 0, 0, 0});
    // An activation from a pager is how a minimized window comes back.
    sendRootMessage(window, conn_.atom(Atom::NET_ACTIVE_WINDOW),
                    {sourcePager, conn_.serverTime(), lastActive_, 0, 0});
    conn_.flush();
    dropSnapshot();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    auto aboutIt = [&](const xcb_generic_event_t& ev) {
        switch (ev.response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            return reinterpret_cast<const xcb_map_notify_event_t&>(ev).window == window;
        case XCB_PROPERTY_NOTIFY:
            return reinterpret_cast<const xcb_property_notify_event_t&>(ev).window == window;
        case XCB_DESTROY_NOTIFY:
            return reinterpret_cast<const xcb_destroy_notify_event_t&>(ev).window == window;
        default:
            return false;
        }
    };
    for (;;) {
        f = reader_.readOne(window, fields);
        if (!f || !f->exists)
            return false;
        if (isOnScreen(*f, current))
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !conn_.waitForEvent(aboutIt, left))
            break;
    }
    f = reader_.readOne(window, fields);
    return f && isOnScreen(*f, current);
}

bool X11WindowSystem::beginInteractiveMove(WindowId window, Point rootPoint) {
    if (!exists(window))
        return false;
    // _NET_WM_MOVERESIZE: x_root, y_root, direction 8 (move), button 1, source 2
    // (a pager-like tool acting for the user). The window manager takes over the
    // pointer from here and ends the move when the button goes up.
    constexpr std::uint32_t moveDirection = 8;
    constexpr std::uint32_t leftButton = 1;
    const auto x = static_cast<std::int32_t>(std::lround(rootPoint.x));
    const auto y = static_cast<std::int32_t>(std::lround(rootPoint.y));
    sendRootMessage(window, conn_.atom(Atom::NET_WM_MOVERESIZE),
                    {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), moveDirection,
                     leftButton, sourcePager});
    conn_.flush();
    return true;
}

bool X11WindowSystem::endInteractiveMove(WindowId window) {
    if (!exists(window))
        return false;
    // _NET_WM_MOVERESIZE with direction 11 (_NET_WM_MOVERESIZE_CANCEL). Measured on
    // these machines: openbox ends its move and puts the window back where the
    // move began, fluxbox ends it where the window is; icewm and xfwm4 go on with
    // theirs and keep the pointer and the keyboard until the button goes up.
    constexpr std::uint32_t cancelDirection = 11;
    sendRootMessage(window, conn_.atom(Atom::NET_WM_MOVERESIZE),
                    {0, 0, cancelDirection, 0, sourcePager});
    conn_.flush();
    return true;
}

bool X11WindowSystem::holdPointer() {
    if (holdingPointer_)
        return true;
    // No events asked for: the listen-only monitor reads the pointer on its own
    // connection, under this grab as under anyone's. The cursor stays the one of
    // the window under it.
    const GrabPointer reply(conn_.raw(), 0, conn_.root(), 0, XCB_GRAB_MODE_ASYNC,
                            XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    holdingPointer_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    return holdingPointer_;
}

void X11WindowSystem::releasePointer() {
    if (!holdingPointer_)
        return;
    holdingPointer_ = false;
    xcb_ungrab_pointer(conn_.raw(), XCB_CURRENT_TIME);
    conn_.flush();
}

QImage X11WindowSystem::icon(WindowId window, int preferredSize) {
    xcb_window_t w = clientWindowOf(window).value_or(window);
    xcb_connection_t* c = conn_.raw();
    auto v = readProperty(
        requestProperty(c, w, conn_.atom(Atom::NET_WM_ICON), XCB_ATOM_CARDINAL, maxIconLongs));
    if (!v)
        return {};
    return pickIcon(v->cardinals(), preferredSize);
}

WindowSystem::Extents X11WindowSystem::frameExtents(WindowId window) {
    auto f = reader_.readOne(window, ClientReader::Geometry);
    if (!f)
        return {};
    // Measured from the client's edge to the visible outer frame; client-side
    // shadows make these smaller (negative for a window that draws its own frame).
    return {double(f->wmExtents.left - f->gtkExtents.left),
            double(f->wmExtents.right - f->gtkExtents.right),
            double(f->wmExtents.top - f->gtkExtents.top),
            double(f->wmExtents.bottom - f->gtkExtents.bottom)};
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
    if (auto top = topLevelOf(client); top && *top != client) {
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
