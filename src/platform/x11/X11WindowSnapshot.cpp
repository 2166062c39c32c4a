// X11WindowSystem: the listing's snapshot, what it keeps between listings and
// what makes it stale, and the listings answered from it.
#include "platform/x11/X11WindowSystem.h"

#include "platform/linux/ProcessStartTime.h"
#include "platform/x11/StackingOrder.h"
#include "platform/x11/XcbReply.h"

#include <algorithm>

namespace kelo::platform::x11 {

namespace {
int layerOf(WindowKind kind) {
    return kind == WindowKind::Normal || kind == WindowKind::Dialog ? 0 : 3;
}

std::optional<std::vector<xcb_window_t>> windowsOf(PropertyCookie& cookie) {
    auto v = readProperty(std::move(cookie));
    if (!v || v->format != 32)
        return std::nullopt;
    return v->cardinals();
}

// The root's children, bottom to top; empty when the server did not answer.
std::vector<xcb_window_t> rootChildren(const QueryTree& tree) {
    if (!tree)
        return {};
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    return {kids, kids + xcb_query_tree_children_length(tree.get())};
}

std::optional<std::uint32_t> firstOf(PropertyCookie& cookie) {
    auto v = readProperty(std::move(cookie));
    if (!v || v->cardinals().empty())
        return std::nullopt;
    return v->cardinals().front();
}

} // namespace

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

void X11WindowSystem::noteChange(const xcb_generic_event_t& ev) {
    if (!makesStale(ev))
        return;
    snapshot_.reset();
    snapshotAgain_.start(); // restarted by every change of a burst
    const int type = ev.response_type & 0x7f;
    xcb_window_t changed = XCB_NONE;
    if (type == XCB_PROPERTY_NOTIFY)
        changed = reinterpret_cast<const xcb_property_notify_event_t&>(ev).window;
    else if (type == XCB_DESTROY_NOTIFY)
        changed = reinterpret_cast<const xcb_destroy_notify_event_t&>(ev).window;
    if (changed != XCB_NONE) {
        properties_.erase(changed);
        owners_.erase(changed);
    }
    // Modular comparison: sequence numbers wrap.
    if (readingSince_ && std::int32_t(ev.full_sequence - *readingSince_) >= 0) {
        readOvertaken_ = true;
        if (changed != XCB_NONE)
            changedWhileReading_.insert(changed);
    }
}

bool X11WindowSystem::everyListedWindowWatched() {
    // Their selections went out before the listing's requests, whose replies are
    // read: the answers are known without a round trip.
    if (!snapshot_)
        return false;
    for (const ClientFacts& f : snapshot_->facts)
        if (!clients_.count(f.window) || !conn_.eventsSelected(f.window, watchedClientEvents))
            return false;
    for (const auto& [frame, client] : frameToClient_)
        if (!conn_.eventsSelected(frame, XCB_EVENT_MASK_STRUCTURE_NOTIFY))
            return false;
    return true;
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
    ListingRequests requests = sendListingRequests();
    auto stacking = windowsOf(requests.stacking);
    auto clients = windowsOf(requests.clients);
    Snapshot snap;
    snap.active = firstOf(requests.active).value_or(XCB_NONE);
    snap.currentDesktop = firstOf(requests.desktop);
    auto order = windowManagerOrder(stacking, clients, snap.active);
    if (!order) {
        readingSince_.reset();
        return nullptr;
    }
    FactsByWindow read = receiveFacts(requests);
    readMissing(*order, read); // watches new windows, which finds their frames
    *order = followServerStacking(std::move(*order), rootChildren(requests.tree), topLevels_);
    snap.facts = listedFacts(*order, read);
    lastOrder_ = std::move(*order);
    conn_.readAhead(); // whatever else arrived with the replies
    readingSince_.reset();
    return keep(std::move(snap));
}

X11WindowSystem::ListingRequests X11WindowSystem::sendListingRequests() {
    xcb_connection_t* c = conn_.raw();
    const xcb_window_t root = conn_.root();
    std::vector<xcb_window_t> cachedOnes, freshOnes;
    for (xcb_window_t w : lastOrder_)
        (properties_.count(w) ? cachedOnes : freshOnes).push_back(w);
    for (xcb_window_t w : freshOnes)
        watch(w); // before reading, so that a later change is reported
    ListingRequests r;
    r.stacking = requestProperty(c, root, conn_.atom(Atom::NET_CLIENT_LIST_STACKING),
                                 XCB_ATOM_WINDOW, 65536);
    // Events from here on may tell of changes the replies miss.
    readingSince_ = r.stacking.sequence();
    readOvertaken_ = false;
    changedWhileReading_.clear();
    // The server's own stacking, in the same round trip: the window manager's list
    // need not follow what it raises.
    r.tree = QueryTree(c, root);
    r.positions = reader_.send(cachedOnes, ClientReader::Position);
    r.wholes = reader_.send(freshOnes, ClientReader::Position | ClientReader::Properties);
    r.clients = requestProperty(c, root, conn_.atom(Atom::NET_CLIENT_LIST), XCB_ATOM_WINDOW, 65536);
    r.active =
        requestProperty(c, root, conn_.atom(Atom::NET_ACTIVE_WINDOW), XCB_GET_PROPERTY_TYPE_ANY, 1);
    r.desktop = requestProperty(c, root, conn_.atom(Atom::NET_CURRENT_DESKTOP),
                                XCB_GET_PROPERTY_TYPE_ANY, 1);
    return r;
}

X11WindowSystem::FactsByWindow X11WindowSystem::receiveFacts(ListingRequests& requests) {
    FactsByWindow read;
    for (ClientFacts& f : reader_.receive(*requests.positions))
        read[f.window] = f;
    std::vector<ClientFacts> whole = reader_.receive(*requests.wholes);
    // Changes reported before these replies: a cached window they name is read again.
    conn_.readAhead();
    for (ClientFacts& f : whole) {
        keepProperties(f);
        read[f.window] = std::move(f);
    }
    return read;
}

void X11WindowSystem::readMissing(const std::vector<xcb_window_t>& order, FactsByWindow& read) {
    std::vector<xcb_window_t> missing;
    for (xcb_window_t w : order)
        if (!read.count(w) || !properties_.count(w))
            missing.push_back(w);
    if (missing.empty())
        return;
    for (xcb_window_t w : missing)
        watch(w);
    auto again = reader_.read(missing, ClientReader::Position | ClientReader::Properties);
    // A window destroyed before these replies (its id maybe reused) is seen first.
    conn_.readAhead();
    for (ClientFacts& f : again) {
        keepProperties(f);
        read[f.window] = std::move(f);
    }
}

std::vector<ClientFacts> X11WindowSystem::listedFacts(const std::vector<xcb_window_t>& order,
                                                      FactsByWindow& read) const {
    std::vector<ClientFacts> out;
    out.reserve(order.size());
    for (xcb_window_t w : order) {
        const ClientFacts& where = read[w];
        auto props = properties_.find(w);
        ClientFacts f = props != properties_.end() ? props->second : where;
        f.window = w;
        f.exists = where.exists;
        f.viewable = where.viewable;
        f.clientRect = where.clientRect;
        out.push_back(std::move(f));
    }
    return out;
}

const X11WindowSystem::Snapshot* X11WindowSystem::keep(Snapshot snap) {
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

X11WindowSystem::Owner X11WindowSystem::ownerOf(const ClientFacts& facts) {
    if (identity_.entries().generation() != ownersGeneration_) {
        owners_.clear();
        ownersGeneration_ = identity_.entries().generation();
    }
    // Only while the window's properties are cached: they say whose it is, and
    // the window reports every change of them.
    const bool known = properties_.count(facts.window) != 0;
    if (known)
        if (auto it = owners_.find(facts.window); it != owners_.end())
            return it->second;
    Owner owner;
    owner.identity = identity_.resolve(facts);
    if (facts.pid)
        owner.startTime = linux_proc::processStartTime(*facts.pid).value_or(0);
    if (known)
        owners_[facts.window] = owner;
    return owner;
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
    std::vector<RawWindowEntry> out;
    out.reserve(facts.size());
    for (const ClientFacts& f : facts)
        if (auto e = entryOf(f, current))
            out.push_back(std::move(*e));
    return out;
}

std::optional<RawWindowEntry> X11WindowSystem::windowEntry(WindowId window) {
    const Snapshot* snap = snapshot();
    if (!snap)
        return std::nullopt;
    for (const ClientFacts& f : snap->facts)
        if (f.window == window) {
            const ClientFacts facts = f; // as above: the snapshot may go
            return entryOf(facts, snap->currentDesktop);
        }
    return std::nullopt;
}

std::optional<RawWindowEntry> X11WindowSystem::entryOf(const ClientFacts& f,
                                                       std::optional<std::uint32_t> current) {
    if (!f.exists || !f.viewable || f.hasState(conn_.atom(Atom::NET_WM_STATE_HIDDEN)))
        return std::nullopt;
    if (f.desktop && *f.desktop != 0xFFFFFFFFu && current && *f.desktop != *current)
        return std::nullopt;
    if (f.kind == WindowKind::Desktop || f.kind == WindowKind::Dock)
        return std::nullopt;
    watch(f.window);
    RawWindowEntry e;
    e.number = f.window;
    e.ownerPid = f.pid;
    const AppIdentity id = ownerOf(f).identity;
    if (!id.name.isEmpty())
        e.ownerName = id.name;
    e.layer = layerOf(f.kind);
    e.name = f.title.value_or(QString());
    e.bounds = f.outer();
    return e;
}

} // namespace kelo::platform::x11
