#include "platform/x11/X11PanelHints.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kelo::platform::x11 {

namespace {
struct Hints {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t state = 0, skipTaskbar = 0, skipPager = 0, sticky = 0, desktop = 0;
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

// A connection of its own, opened once: these are a few fire-and-forget
// requests, and no reply is ever waited for after the atoms.
Hints* hints() {
    static Hints* h = []() -> Hints* {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        auto* made = new Hints;
        made->conn = c;
        made->root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        made->state = atom(c, "_NET_WM_STATE");
        made->skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
        made->skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
        made->sticky = atom(c, "_NET_WM_STATE_STICKY");
        made->desktop = atom(c, "_NET_WM_DESKTOP");
        return made;
    }();
    return h;
}

void sendToRoot(Hints& h, xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                std::uint32_t d2, std::uint32_t d3) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = type;
    m.data.data32[0] = d0;
    m.data.data32[1] = d1;
    m.data.data32[2] = d2;
    m.data.data32[3] = d3;
    xcb_send_event(h.conn, 0, h.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
}
} // namespace

bool markAsPanel(std::uint32_t window) {
    Hints* h = hints();
    if (!h || window == 0)
        return false;
    constexpr std::uint32_t add = 1, fromPager = 2, allDesktops = 0xFFFFFFFF;
    sendToRoot(*h, window, h->state, add, h->skipTaskbar, h->skipPager, fromPager);
    sendToRoot(*h, window, h->state, add, h->sticky, 0, fromPager);
    sendToRoot(*h, window, h->desktop, allDesktops, fromPager, 0, 0);
    xcb_flush(h->conn);
    return true;
}

void sendToolkitRequests() {
    // Not qGuiApp: its plain cast is undefined under a QCoreApplication (a test's).
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr)
        xcb_flush(c);
}

} // namespace kelo::platform::x11
