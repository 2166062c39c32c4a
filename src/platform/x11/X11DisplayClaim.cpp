#include "platform/x11/X11DisplayClaim.h"

#include "platform/x11/XcbConnection.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <unistd.h>

namespace kelo::platform::x11 {

namespace {

xcb_window_t ownerOf(xcb_connection_t* c, xcb_atom_t selection) {
    const GetSelectionOwner r(c, selection);
    return r ? r->owner : xcb_window_t(XCB_NONE);
}

// A real timestamp for SetSelectionOwner: the time of a change to our own window.
xcb_timestamp_t serverTime(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    while (Reply<xcb_generic_event_t> e{xcb_wait_for_event(c)}) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e.get());
            if (p->window == window)
                return p->time;
        }
    }
    return XCB_CURRENT_TIME;
}

std::optional<qint64> pidOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom) {
    const auto value = readProperty(requestProperty(c, window, pidAtom, XCB_ATOM_CARDINAL, 1));
    const auto items = value ? value->cardinals() : std::vector<std::uint32_t>{};
    if (items.size() != 1)
        return std::nullopt;
    return qint64(items.front());
}

} // namespace

struct X11DisplayClaim::Impl {
    xcb_connection_t* conn = nullptr;
    ~Impl() {
        if (conn)
            xcb_disconnect(conn);
    }
};

X11DisplayClaim::X11DisplayClaim(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
X11DisplayClaim::~X11DisplayClaim() = default;

QByteArray X11DisplayClaim::selectionName(int screen) {
    return "_KELO_S" + QByteArray::number(screen);
}

std::unique_ptr<X11DisplayClaim> X11DisplayClaim::claim(const QByteArray& display, Outcome* outcome,
                                                        std::optional<qint64>* holderPid) {
    auto impl = std::make_unique<Impl>();
    int screenNumber = 0;
    impl->conn = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    xcb_connection_t* c = impl->conn;
    if (!c || xcb_connection_has_error(c)) {
        *outcome = Outcome::NoDisplay;
        return nullptr;
    }
    // The claim lives exactly as long as this connection: a program Kelo starts must
    // not inherit it and so keep the display claimed after Kelo is gone.
    ::fcntl(xcb_get_file_descriptor(c), F_SETFD, FD_CLOEXEC);

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (!it.data) {
        *outcome = Outcome::NoDisplay;
        return nullptr;
    }
    const auto atoms = internAtoms(c, {selectionName(screenNumber), "_NET_WM_PID", "WM_NAME"});
    const xcb_atom_t selection = atoms[0], pidAtom = atoms[1], nameAtom = atoms[2];

    // An unmapped window owns the claim and tells whoever looks which process holds it.
    xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    const std::uint32_t pid = std::uint32_t(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, nameAtom, XCB_ATOM_STRING, 8, 4, "Kelo");
    const xcb_timestamp_t time = serverTime(c, window, nameAtom);

    xcb_grab_server(c);
    xcb_window_t owner = ownerOf(c, selection);
    if (owner == XCB_NONE) {
        xcb_set_selection_owner(c, window, selection, time);
        owner = ownerOf(c, selection);
    }
    xcb_ungrab_server(c);
    xcb_flush(c);

    if (owner != window) {
        if (holderPid && owner != XCB_NONE)
            *holderPid = pidOf(c, owner, pidAtom);
        *outcome = xcb_connection_has_error(c) ? Outcome::NoDisplay : Outcome::HeldByAnother;
        return nullptr;
    }
    *outcome = Outcome::Claimed;
    return std::unique_ptr<X11DisplayClaim>(new X11DisplayClaim(std::move(impl)));
}

} // namespace kelo::platform::x11
