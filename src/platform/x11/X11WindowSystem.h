#pragma once

#include "platform/WindowSystem.h"
#include "platform/x11/AppIdentity.h"
#include "platform/x11/ClientReader.h"
#include "platform/x11/XcbConnection.h"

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
    bool endInteractiveMove(WindowId window) override;
    bool holdPointer() override;
    void releasePointer() override;
    QImage icon(WindowId window, int preferredSize) override;
    Extents frameExtents(WindowId window) override;

    // For the other X11 adapters.
    ClientReader& reader() { return reader_; }
    std::vector<xcb_window_t> managedClients(); // _NET_CLIENT_LIST, oldest first
    // _NET_CLIENT_LIST_STACKING front to back, else the client list with the
    // active window first; empty when the window manager publishes neither.
    std::vector<xcb_window_t> stackingFrontToBack();
    // Every managed window front to back with its facts (all but struts), from the
    // current snapshot.
    std::vector<ClientFacts> frontToBackFacts();
    // The next listing reads the server again (what the end of a burst of work does).
    void dropSnapshot() { snapshot_.reset(); }

private:
    std::optional<std::uint32_t> currentDesktop();
    // Mapped, not minimized, on the current desktop or on every one.
    bool isOnScreen(const ClientFacts& facts, std::optional<std::uint32_t> current);
    // What one listing read: the windows front to back with their facts, the
    // current desktop and the active window. Kept until an event says something
    // changed (observed as soon as it is read off the socket) or the event loop
    // goes idle, so the several listings of one key press cost one read; and that
    // read is one round trip, as the windows' properties are cached.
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
    bool makesStale(const xcb_generic_event_t& ev) const;
    void observe(const xcb_generic_event_t& ev);
    // Caches what a read of the window's properties answered, unless the window
    // reported a change after the read began.
    void keepProperties(const ClientFacts& facts);
    std::optional<std::vector<xcb_window_t>> frontToBack();
    void onEvent(const xcb_generic_event_t& ev);
    void watchClients();
    void watch(xcb_window_t client);
    std::optional<xcb_window_t> clientOfWatched(xcb_window_t window) const;
    std::optional<xcb_window_t> topLevelOf(xcb_window_t window);
    std::optional<xcb_window_t> searchSubtree(xcb_window_t window);
    // Answers the request's sequence number.
    std::uint32_t sendRootMessage(xcb_window_t window, xcb_atom_t type,
                                  const std::uint32_t (&data)[5]);
    void sendMoveResize(xcb_window_t window, const MoveResize& m);
    // Sends a placed window's move again when its frame extents are no longer
    // those its client was sized with.
    void correctFrame(xcb_window_t window);
    bool exists(xcb_window_t window);
    bool frameSettled(xcb_window_t window);
    // A round trip through the window manager: it is asked for the frame extents
    // of our own unmapped window (_NET_REQUEST_FRAME_EXTENTS) and answers by
    // setting them, after it has dealt with every request sent before, so its
    // answer says that it has answered those too. Answers the trip's number.
    // openbox, icewm and xfwm4 answer; fluxbox answers none.
    std::uint64_t sendRoundTrip();
    bool roundTripAnswered(std::uint64_t trip) const { return roundTripsAnswered_ >= trip; }

    XcbConnection& conn_;
    ClientReader reader_;
    bool holdingPointer_ = false;
    AppIdentityResolver& identity_;
    std::unordered_set<xcb_window_t> clients_;                     // watched clients
    std::unordered_map<xcb_window_t, xcb_window_t> frameToClient_; // frame -> client
    std::unordered_set<xcb_window_t> closed_; // unmapped clients already reported
    WindowId lastActive_ = 0;
    std::optional<Snapshot> snapshot_;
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
    // Round trips sent and answered, counted as the window manager answers them
    // (in order); whether this window manager has answered one.
    std::uint64_t roundTripsSent_ = 0;
    std::uint64_t roundTripsAnswered_ = 0;
    bool windowManagerAnswers_ = false;
};

} // namespace kelo::platform::x11
