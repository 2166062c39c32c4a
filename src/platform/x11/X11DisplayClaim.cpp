#include "platform/x11/X11DisplayClaim.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kelo::platform::x11 {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t intern(xcb_connection_t* c, const QByteArray& name) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.constData()), nullptr));
    return r ? r->atom : XCB_NONE;
}

xcb_window_t ownerOf(xcb_connection_t* c, xcb_atom_t selection) {
    Reply<xcb_get_selection_owner_reply_t> r(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return r ? r->owner : XCB_NONE;
}

// A real timestamp for SetSelectionOwner: the time of a change to our own window.
xcb_timestamp_t serverTime(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        Reply<xcb_generic_event_t> event(e);
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == window)
                return p->time;
        }
    }
    return XCB_CURRENT_TIME;
}

std::optional<qint64> pidOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 4)
        return std::nullopt;
    std::uint32_t pid = 0;
    std::memcpy(&pid, xcb_get_property_value(r.get()), 4);
    return qint64(pid);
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
    const xcb_atom_t selection = intern(c, selectionName(screenNumber));
    const xcb_atom_t pidAtom = intern(c, "_NET_WM_PID");
    const xcb_atom_t nameAtom = intern(c, "WM_NAME");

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
