#include "platform/x11/X11PanelHints.h"

#include "platform/x11/RootMessage.h"
#include "platform/x11/XcbReply.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace kelo::platform::x11 {

namespace {
// Qt's own connection: the one that made and mapped the panels, so what is sent
// about a panel reaches the server after the panel itself. None off X11, or in a
// process without a GUI application.
xcb_connection_t* toolkitConnection() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

struct Hints {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t state = XCB_NONE, skipTaskbar = XCB_NONE, skipPager = XCB_NONE, sticky = XCB_NONE,
               desktop = XCB_NONE;
};

// The root and the atoms, found once per connection (one round trip).
const Hints* hints() {
    static Hints h;
    xcb_connection_t* c = toolkitConnection();
    if (!c)
        return nullptr;
    if (h.conn != c) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen)
            return nullptr;
        const auto atoms =
            internAtoms(c, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR",
                            "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY", "_NET_WM_DESKTOP"});
        h = {c, screen->root, atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
    }
    return &h;
}

} // namespace

bool markAsPanel(std::uint32_t window) {
    const Hints* h = window != 0 ? hints() : nullptr;
    if (!h)
        return false;
    constexpr std::uint32_t add = 1, allDesktops = 0xFFFFFFFF;
    sendRootMessage(h->conn, h->root, window, h->state,
                    {add, h->skipTaskbar, h->skipPager, sourcePager, 0});
    sendRootMessage(h->conn, h->root, window, h->state, {add, h->sticky, 0, sourcePager, 0});
    sendRootMessage(h->conn, h->root, window, h->desktop, {allDesktops, sourcePager, 0, 0, 0});
    xcb_flush(h->conn);
    return true;
}

void sendToolkitRequests() {
    if (xcb_connection_t* c = toolkitConnection())
        xcb_flush(c);
}

} // namespace kelo::platform::x11
