#pragma once

#include "platform/WindowSystem.h"
#include "platform/x11/AppIdentity.h"
#include "platform/x11/ClientReader.h"
#include "platform/x11/WindowManagerRoundTrips.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <QTimer>

#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace kelo::platform::x11 {

// Other clients' windows through EWMH on the private connection: the window
// manager's lists and frames, moves through _NET_MOVERESIZE_WINDOW, raises
// through _NET_ACTIVE_WINDOW. Watches every managed client (and its frame) for
// configure, unmap and destroy events.
class X11WindowSystem final : public WindowSystem {
    Q_OBJECT
public:
    X11WindowSystem(XcbConnection& conn, AppIdentityResolver& identity, QObject* parent = nullptr);

    std::optional<std::vector<RawWindowEntry>> windowList() override;
    std::optional<RawWindowEntry> windowEntry(WindowId window) override;
    std::optional<Rect> frame(WindowId window) override;
    bool requestFrame(WindowId window, const Rect& outerFrame) override;
    std::optional<FrameAnswer> awaitFrameAnswer(WindowId window,
                                                std::chrono::milliseconds timeout) override;
    std::vector<WindowId> windowsOfProcess(Pid pid) override;
    std::vector<WindowId> windowsOfProcesses(const std::vector<Pid>& pids) override;
    std::optional<QString> title(WindowId window) override;
    std::vector<std::optional<QString>> titles(const std::vector<WindowId>& windows) override;
    std::optional<Pid> pidOf(WindowId window) override;
    std::optional<QString> windowClass(WindowId window) override;
    std::optional<WindowId> activeWindow() override;
    std::optional<WindowId> deepestWindowAt(Point rootPoint) override;
    std::optional<WindowId> clientWindowOf(WindowId window) override;
    std::optional<WindowId> parentOf(WindowId window) override;
    bool isClientWindow(WindowId window) override;
    bool raise(WindowId window) override;
    bool bringOnScreen(WindowId window, std::chrono::milliseconds timeout) override;
    bool beginInteractiveMove(WindowId window, Point rootPoint) override;
    bool beginInteractiveResize(WindowId window, Point rootPoint, FrameEdge edge) override;
    bool endInteractiveMove(WindowId window) override;
    bool holdPointer() override;
    void releasePointer() override;
    QImage icon(WindowId window, int preferredSize) override;
    Extents frameExtents(WindowId window) override;

    // For the other X11 adapters.
    ClientReader& reader() { return reader_; }
    std::vector<xcb_window_t> managedClients(); // _NET_CLIENT_LIST, oldest first
    // The managed windows front to back: _NET_CLIENT_LIST_STACKING reversed, else
    // the client list with the active window first, set in the order in which the
    // server stacks their frames wherever those lists do not follow it; empty when
    // the window manager publishes neither list.
    std::vector<xcb_window_t> stackingFrontToBack();
    // Every managed window front to back with its facts (all but struts), from the
    // current snapshot.
    std::vector<ClientFacts> frontToBackFacts();
    // The next listing reads the server again (what the end of a burst of work does).
    void dropSnapshot() { snapshot_.reset(); }
    // Who owns a listed window: its app as its properties name it, and its
    // process's start time. Kept with the window's cached properties, so a
    // listing reads no desktop entry or /proc file for a window it knows.
    struct Owner {
        AppIdentity identity;
        std::uint64_t startTime = 0; // 0: unknown
    };
    Owner ownerOf(const ClientFacts& facts);

private:
    // The class's jobs live in files of their own: the watched clients and their
    // events here (X11WindowSystem.cpp), the listing's snapshot
    // (X11WindowSnapshot.cpp), the tree from a point or a frame to its client
    // (X11WindowTree.cpp), the reads of a window's own properties
    // (X11WindowFacts.cpp), frame writes and the wait for their answer
    // (X11WindowFrames.cpp), activation and the window manager's own moves
    // (X11WindowActions.cpp).

    // Watched clients and their events.
    static constexpr std::uint32_t watchedClientEvents =
        XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    void onEvent(const xcb_generic_event_t& ev);
    void observe(const xcb_generic_event_t& ev);
    void watchClients();
    void watch(xcb_window_t client);
    std::optional<xcb_window_t> clientOfWatched(xcb_window_t window) const;

    // The snapshot. What one listing read: the windows front to back with their
    // facts, the current desktop and the active window. Kept until an event says
    // something changed (observed as soon as it is read off the socket), so the
    // several listings of one key press cost one read; and that read is one round
    // trip, as the windows' properties are cached. It outlasts the event loop's
    // idle turns only while every listed window reports its changes; and it is
    // read again soon after a burst of changes ends, so that a key pressed on an
    // idle desktop finds it ready, and the window's move waits for no read.
    struct Snapshot {
        std::vector<ClientFacts> facts;
        std::optional<std::uint32_t> currentDesktop;
        xcb_window_t active = XCB_NONE;
    };
    // The valid snapshot, taken now when there is none; null when the window
    // manager publishes no client list.
    const Snapshot* snapshot();
    // The valid snapshot's facts of a window, without taking a new snapshot.
    const ClientFacts* snapshotFacts(xcb_window_t window);
    std::optional<std::vector<xcb_window_t>> frontToBack();
    bool makesStale(const xcb_generic_event_t& ev) const;
    // A window's listing entry from its facts; none when the listing leaves it out.
    std::optional<RawWindowEntry> entryOf(const ClientFacts& f,
                                          std::optional<std::uint32_t> currentDesktop);
    // Whether the events of every listed window (and its frame) are selected, so
    // that none of them can change unseen while the snapshot is kept.
    bool everyListedWindowWatched();
    // Drops the snapshot, and the cached properties of the window the event
    // names, for an event that tells of a change.
    void noteChange(const xcb_generic_event_t& ev);
    // The steps of taking a snapshot. Every request of one listing, sent before
    // the first reply is read: the root's lists and, for the windows of the last
    // listing, their positions (and the properties of those whose cached ones went
    // stale).
    struct ListingRequests {
        PropertyCookie stacking;
        std::shared_ptr<ClientReader::Pending> positions;
        std::shared_ptr<ClientReader::Pending> wholes;
        PropertyCookie clients;
        PropertyCookie active;
        PropertyCookie desktop;
        QueryTree tree; // the root's children, bottom to top
    };
    ListingRequests sendListingRequests();
    // Each window's facts as the listing's replies read them.
    using FactsByWindow = std::unordered_map<xcb_window_t, ClientFacts>;
    FactsByWindow receiveFacts(ListingRequests& requests);
    // One more read for the listed windows those replies left out (new in the
    // list) or whose cached properties went stale meanwhile.
    void readMissing(const std::vector<xcb_window_t>& order, FactsByWindow& read);
    // Caches what a read of the window's properties answered, unless the window
    // reported a change after the read began.
    void keepProperties(const ClientFacts& facts);
    // Each listed window's cached properties with its position just read.
    std::vector<ClientFacts> listedFacts(const std::vector<xcb_window_t>& order,
                                         FactsByWindow& read) const;
    // Keeps the snapshot read, or only for its own caller when an event overtook it.
    const Snapshot* keep(Snapshot snap);

    // The window tree.
    bool exists(xcb_window_t window);
    std::optional<xcb_window_t> topLevelOf(xcb_window_t window);
    std::optional<xcb_window_t> searchSubtree(xcb_window_t window);

    // A window's own properties.
    std::optional<std::uint32_t> currentDesktop();

    // Frame writes.
    void sendMoveResize(xcb_window_t window, const MoveResize& m);
    // Maximized either way or full screen: a window that ignores moves until the
    // state is gone.
    bool isMaximized(const ClientFacts& facts) const;
    // Takes those states away and waits, bounded, for the window manager's whole
    // answer to that; answers the window's facts after it.
    std::optional<ClientFacts> leaveMaximized(xcb_window_t window, const ClientFacts& facts);
    // Sends a placed window's move again when its frame extents are no longer
    // those its client was sized with.
    void correctFrame(xcb_window_t window);
    bool frameSettled(xcb_window_t window);

    // Activation. Mapped, not minimized, on the current desktop or on every one.
    bool isOnScreen(const ClientFacts& facts, std::optional<std::uint32_t> current);
    // A request to the window manager about `window`, not flushed; answers its
    // sequence number.
    std::uint32_t sendRootMessage(xcb_window_t window, xcb_atom_t type,
                                  const std::array<std::uint32_t, 5>& data);
    // _NET_WM_MOVERESIZE in `direction`, started at a press of the left button.
    bool beginMoveResize(WindowId window, Point rootPoint, std::uint32_t direction);

    XcbConnection& conn_;
    ClientReader reader_;
    AppIdentityResolver& identity_;
    WindowManagerRoundTrips roundTrips_;
    std::unordered_set<xcb_window_t> clients_;                     // watched clients
    std::unordered_map<xcb_window_t, xcb_window_t> frameToClient_; // frame -> client
    // Each watched client's child of the root (its frame, or itself): where the
    // server stacks it.
    std::unordered_map<xcb_window_t, xcb_window_t> topLevels_;
    std::unordered_set<xcb_window_t> closed_; // unmapped clients already reported
    WindowId lastActive_ = 0;
    bool holdingPointer_ = false; // Kelo holds the pointer (holdPointer())
    std::optional<Snapshot> snapshot_;
    QTimer snapshotAgain_; // reads the snapshot again once changes pause
    // A listing overtaken by an event while it was read: answers the call that
    // read it, never a later one.
    std::optional<Snapshot> overtaken_;
    // While a listing is read: the sequence number of its first request. An event
    // the server sent after processing that request (the event carries the
    // sequence of the last request processed) may tell of a change the reads
    // missed; one sent before it is in what they answer. Events are shown to the
    // observer whenever they are read off the socket, also between the replies.
    std::optional<std::uint32_t> readingSince_;
    bool readOvertaken_ = false;
    std::unordered_set<xcb_window_t> changedWhileReading_;
    // The windows of the last snapshot, front to back: the next one asks for their
    // positions together with the root's lists.
    std::vector<xcb_window_t> lastOrder_;
    // What the properties of watched windows said when last read, until the window
    // reports a property change (so a listing reads positions, not properties).
    std::unordered_map<xcb_window_t, ClientFacts> properties_;
    // ownerOf() of windows whose properties are cached, made from the desktop
    // entries of that generation.
    std::unordered_map<xcb_window_t, Owner> owners_;
    std::uint64_t ownersGeneration_ = 0;
    // A frame asked for, and the extents its client was sized with: the window
    // manager may change them after the request was computed (openbox restores
    // the borders some time after a maximized window's state is gone).
    struct PlacedFrame {
        Rect outer;
        FrameExtents wm, gtk;
        int corrections = 0;
        std::chrono::steady_clock::time_point until;
    };
    std::unordered_map<xcb_window_t, PlacedFrame> placed_;
    // How long changes pause before the snapshot is read again: one read for a
    // burst (a window dragged across the screen), and soon enough to be ready for
    // the key pressed after it.
    static constexpr std::chrono::milliseconds snapshotAgainAfter{40};
};

} // namespace kelo::platform::x11
