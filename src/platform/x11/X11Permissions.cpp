/*
 * Reports which X11 features this session offers, asking the server again on every call instead of
 * keeping an answer. isX11Session reads only the environment, while hasXInput22, the extension
 * checks and hasEwmhWindowManager make requests on the shared connection. accessibilityTrusted
 * needs all of these checks to pass. accessProblem runs the same checks in the same order and
 * returns the message for the first one that fails. screenCaptureAllowed needs only the session,
 * the connection and the Composite extension.
 */
#include "platform/x11/X11Permissions.h"

#include "platform/x11/X11Properties.h"

#include <xcb/composite.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace kelo::platform::x11 {

namespace {
using XiQueryVersion = Request<xcb_input_xi_query_version, xcb_input_xi_query_version_reply>;
} // namespace

bool X11Permissions::isX11Session() {
    // A session type of "wayland", in any case, settles it even if DISPLAY is set; with no such
    // type, a set WAYLAND_DISPLAY still means Wayland, so XWayland is never taken for an X11
    // session.
    if (qEnvironmentVariable("XDG_SESSION_TYPE").compare("wayland", Qt::CaseInsensitive) == 0)
        return false;
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool X11Permissions::hasXInput22() {
    xcb_connection_t* c = conn_.raw();
    // The extension's presence is checked first, so a server without XInput is never sent the
    // version query.
    if (!conn_.extensionEvent(&xcb_input_id))
        return false;
    const XiQueryVersion v(c, 2, 2);
    // The server answers with the version it supports: 2.1 gives false, while 2.2 or 3.0 give
    // true.
    return v && (v->major_version > 2 || (v->major_version == 2 && v->minor_version >= 2));
}

std::optional<xcb_window_t> windowManagerCheckWindow(XcbConnection& conn) {
    xcb_connection_t* c = conn.raw();
    xcb_atom_t check = conn.atom(Atom::NET_SUPPORTING_WM_CHECK);
    // At most one WINDOW-typed cardinal is read from the root.
    auto onRoot = readProperty(requestProperty(c, conn.root(), check, XCB_ATOM_WINDOW, 1));
    if (!onRoot || onRoot->cardinals().empty())
        return std::nullopt;
    xcb_window_t w = onRoot->cardinals()[0];
    // The check window names itself; a stale property left by a dead manager does not.
    auto onSelf = readProperty(requestProperty(c, w, check, XCB_ATOM_WINDOW, 1));
    if (!onSelf || onSelf->cardinals().empty() || onSelf->cardinals()[0] != w)
        return std::nullopt;
    return w;
}

bool X11Permissions::hasEwmhWindowManager() {
    return windowManagerCheckWindow(conn_).has_value();
}

bool X11Permissions::accessibilityTrusted() {
    // The checks short-circuit left to right, so a broken connection stops before any request is
    // sent.
    return isX11Session() && !conn_.hasError() && hasXInput22() &&
           conn_.extensionEvent(&xcb_test_id).has_value() && hasEwmhWindowManager();
}

// The checks run in the same order as in accessibilityTrusted, so the message names the first
// failing check; an empty string means every check passed.
QString X11Permissions::accessProblem() {
    if (!isX11Session())
        return QStringLiteral(
            "This is a Wayland session, where Kelo would see only the windows and keys of "
            "X11 programs. Log in to an X11 session (\"Xorg\" or \"X11\" at the login "
            "screen) to use Kelo.");
    if (conn_.hasError())
        return QStringLiteral("Kelo lost its connection to the X server.");
    if (!hasXInput22())
        return QStringLiteral("The X server has no XInput 2.2, through which Kelo sees the "
                              "keys and the mouse.");
    if (!conn_.extensionEvent(&xcb_test_id))
        return QStringLiteral("The X server has no XTEST extension, through which Kelo pastes.");
    if (!hasEwmhWindowManager())
        return QStringLiteral(
            "No window manager with EWMH support (_NET_SUPPORTING_WM_CHECK) is running: Kelo "
            "needs one to find, move and raise windows. Start one, such as openbox, xfwm4, "
            "icewm or fluxbox.");
    return {};
}

// Capture needs Composite only, not XInput, XTEST or a window manager.
bool X11Permissions::screenCaptureAllowed() {
    return isX11Session() && !conn_.hasError() &&
           conn_.extensionEvent(&xcb_composite_id).has_value();
}

} // namespace kelo::platform::x11
