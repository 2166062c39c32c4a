#pragma once

#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

Q_DECLARE_LOGGING_CATEGORY(lcX11)

namespace kelo::platform::x11 {

// The atoms the implementations use, interned once at connect.
enum class Atom {
    NET_SUPPORTED,
    NET_CLIENT_LIST,
    NET_CLIENT_LIST_STACKING,
    NET_ACTIVE_WINDOW,
    NET_CURRENT_DESKTOP,
    NET_WORKAREA,
    NET_WM_DESKTOP,
    NET_WM_STATE,
    NET_WM_STATE_HIDDEN,
    NET_WM_STATE_MAXIMIZED_VERT,
    NET_WM_STATE_MAXIMIZED_HORZ,
    NET_WM_STATE_FULLSCREEN,
    NET_WM_WINDOW_TYPE,
    NET_WM_WINDOW_TYPE_NORMAL,
    NET_WM_WINDOW_TYPE_DIALOG,
    NET_WM_WINDOW_TYPE_DESKTOP,
    NET_WM_WINDOW_TYPE_DOCK,
    NET_WM_WINDOW_TYPE_TOOLBAR,
    NET_WM_WINDOW_TYPE_MENU,
    NET_WM_WINDOW_TYPE_UTILITY,
    NET_WM_WINDOW_TYPE_SPLASH,
    NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
    NET_WM_WINDOW_TYPE_POPUP_MENU,
    NET_WM_WINDOW_TYPE_TOOLTIP,
    NET_WM_WINDOW_TYPE_NOTIFICATION,
    NET_WM_WINDOW_TYPE_COMBO,
    NET_WM_WINDOW_TYPE_DND,
    NET_WM_PID,
    NET_WM_NAME,
    NET_WM_ICON,
    NET_FRAME_EXTENTS,
    GTK_FRAME_EXTENTS,
    GTK_APPLICATION_ID,
    KDE_NET_WM_DESKTOP_FILE,
    NET_MOVERESIZE_WINDOW,
    NET_WM_MOVERESIZE,
    NET_WM_STRUT,
    NET_WM_STRUT_PARTIAL,
    NET_SUPPORTING_WM_CHECK,
    NET_REQUEST_FRAME_EXTENTS,
    WM_STATE,
    UTF8_STRING,
    KELO_TIMESTAMP,
    Count
};

// A private connection to the X server, separate from Qt's, so that errors from
// other clients' windows arrive here as answers and never reach Qt's handler.
// Events are read through a socket notifier on the main thread and handed to the
// listeners; replies are waited for synchronously.
class XcbConnection : public QObject {
    Q_OBJECT
public:
    // None when no display can be opened. An empty name uses $DISPLAY.
    static std::unique_ptr<XcbConnection> open(const QByteArray& display = {});
    ~XcbConnection() override;

    xcb_connection_t* raw() const { return conn_; }
    xcb_window_t root() const { return screen_->root; }
    const xcb_screen_t& screen() const { return *screen_; }
    int screenNumber() const { return screenNumber_; }
    xcb_atom_t atom(Atom a) const { return atoms_[static_cast<int>(a)]; }
    // Interns one more atom (a round trip; for names known only at run time).
    xcb_atom_t internAtom(const QByteArray& name);

    // Whether the server has the extension, and its first event number.
    std::optional<std::uint8_t> extensionEvent(xcb_extension_t* ext);

    // Adds `mask` to the events this connection selects on `window`.
    void selectEvents(xcb_window_t window, std::uint32_t mask);
    // Whether every event of `mask` is selected on the window that now has this
    // id: false when the selection failed (the window did not exist yet when it
    // was sent) or the window was destroyed since. Window ids are reused, so a
    // selection made for one window never stands for a later one. No round trip
    // when a reply to a later request has already been read.
    bool eventsSelected(xcb_window_t window, std::uint32_t mask);

    // Sends a checked request's cookie to the server and answers whether it
    // succeeded (a round trip).
    bool succeeded(xcb_void_cookie_t cookie);

    // The server's current time, from a property change on our own window.
    xcb_timestamp_t serverTime();
    // That window of our own: unmapped, input-only, with its property changes
    // selected.
    xcb_window_t helperWindow() const { return helper_; }

    // Event listeners; called for every event read from the server.
    using Listener = std::function<void(const xcb_generic_event_t&)>;
    void addListener(Listener l) { listeners_.push_back(std::move(l)); }
    // Observers see every event as soon as it is read off the socket, before the
    // listeners get it: caches drop what an event makes stale, with no signal
    // emitted in the middle of a caller's work.
    void addObserver(Listener l) { observers_.push_back(std::move(l)); }
    // Reads every event that already arrived and shows it to the observers; the
    // listeners get it later, in order, with the next dispatch. No round trip.
    void readAhead();

    // Hands every event that already arrived to the listeners.
    void dispatchPending();
    // The same for events already read off the socket (no system call).
    void dispatchQueued();
    // Reads and dispatches events until `done` answers true for one of them or the
    // timeout passes. Answers whether `done` matched.
    bool waitForEvent(const std::function<bool(const xcb_generic_event_t&)>& done,
                      std::chrono::milliseconds timeout);

    void flush() { xcb_flush(conn_); }
    bool hasError() const { return xcb_connection_has_error(conn_) != 0; }

private:
    XcbConnection(xcb_connection_t* conn, int screenNumber);
    void internAtoms();
    void dispatch(const xcb_generic_event_t& ev);
    void observe(const xcb_generic_event_t& ev);
    // The next event: one read ahead, else one from xcb (its queue only, or the
    // socket too). Observers have seen it.
    Reply<xcb_generic_event_t> next(bool readSocket);

    xcb_connection_t* conn_;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    xcb_window_t helper_ = 0; // our own unmapped window, for timestamps
    std::vector<xcb_atom_t> atoms_;
    void forgetWindow(xcb_window_t window);
    // Reads the answers to all unconfirmed selections, dropping the failed ones.
    void settleSelections();

    std::unordered_map<xcb_window_t, std::uint32_t> masks_;
    // Selections sent and not yet known to have succeeded.
    std::unordered_map<xcb_window_t, CheckedRequest> unconfirmed_;
    std::vector<Listener> listeners_;
    std::vector<Listener> observers_;
    std::deque<Reply<xcb_generic_event_t>> held_; // read ahead, not yet dispatched
    QSocketNotifier* notifier_ = nullptr;
};

// Typed reads of one window property (a pipelined cookie, then its reply). The one
// reader of property values: every length it answers is in bytes, whatever the
// property's format (xcb's value length already counts bytes, not items).
using PropertyCookie = PendingReply<xcb_get_property_reply>;
PropertyCookie requestProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                               xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY,
                               std::uint32_t maxLongs = 4096);
// The same, and the server deletes the property once this read has reached its end:
// how the receiving side of a selection transfer takes what the owner wrote.
PropertyCookie takeProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                            std::uint32_t maxLongs);
// The property's raw bytes and format; none when the window or property is missing.
struct PropertyValue {
    xcb_atom_t type = XCB_NONE;
    std::uint8_t format = 0;
    QByteArray bytes;
    // What the read left unread, in bytes (the property is longer than was asked).
    std::uint32_t bytesAfter = 0;
    // The whole property's length in bytes.
    qint64 totalBytes() const { return bytes.size() + qint64(bytesAfter); }
    // The value as 32-bit items (empty when the format is not 32).
    std::vector<std::uint32_t> cardinals() const;
};
std::optional<PropertyValue> readProperty(PropertyCookie cookie);
// One reply's value; none when the property does not exist.
std::optional<PropertyValue> propertyValue(const xcb_get_property_reply_t& reply);

} // namespace kelo::platform::x11
