// Whether the window manager takes a Super + left-button press on a window's frame
// itself. A passive button grab activates for a press in the grab window or any
// window inside it, so the grabs that can take a press on the title bar sit on the
// frame's windows from its top down to the one under the pointer; the client window
// is not among them (its grabs are the application's, or the window manager's
// click-to-focus grabs for presses inside the client). A GrabButton of the same
// button and modifiers on the same window as another client's answers BadAccess;
// one with AnyModifier matches every state, so a grab of the button under any
// modifier also refuses a probe of a state no one binds, and that tells it apart.
#include "platform/x11/X11KeyGrabs.h"

#include "platform/x11/X11WindowTree.h"
#include "platform/x11/XcbReply.h"

#include <algorithm>
#include <cmath>

namespace kelo::platform::x11 {

namespace {
constexpr int kMaxDepth = 16;
constexpr std::uint8_t kLeftButton = 1;
// Every modifier at once: no binding asks for that, so only a grab under any
// modifier holds it.
constexpr std::uint16_t kEveryModifier = 0xFF;

// A left-button grab of these modifiers on `window`, sent checked and let go of at
// once (an ungrab never releases another client's grab).
CheckedRequest probeButton(xcb_connection_t* c, xcb_window_t window, std::uint16_t modifiers) {
    CheckedRequest grab(c, xcb_grab_button_checked(c, 0, window, XCB_EVENT_MASK_BUTTON_PRESS,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                   XCB_NONE, XCB_NONE, kLeftButton, modifiers));
    xcb_ungrab_button(c, kLeftButton, window, modifiers);
    return grab;
}
} // namespace

std::vector<xcb_window_t> X11KeyGrabs::framePartsAt(xcb_window_t client, Point rootPoint) {
    xcb_connection_t* c = conn_.raw();
    const xcb_window_t root = conn_.root();
    // The client's ancestors up to the frame's top; a client straight under the
    // root has no frame of the window manager's.
    const std::vector<xcb_window_t> path = windowsUpToRoot(c, root, client);
    if (path.size() < 2)
        return {};
    std::vector<xcb_window_t> parts(path.begin() + 1, path.end());
    // Down from the frame's top to the window under the point (the title bar).
    const auto x = static_cast<std::int16_t>(std::lround(rootPoint.x));
    const auto y = static_cast<std::int16_t>(std::lround(rootPoint.y));
    xcb_window_t inside = parts.back();
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const TranslateCoordinates at(c, root, inside, x, y);
        if (!at || at->child == XCB_NONE || at->child == client)
            break;
        inside = at->child;
        if (std::find(parts.begin(), parts.end(), inside) == parts.end())
            parts.push_back(inside);
    }
    return parts;
}

bool X11KeyGrabs::windowManagerTakesSuperPress(std::uint32_t window, Point rootPoint) {
    const std::uint16_t super = keyboard_.superMask();
    if (!keyboardReady_ || !super || conn_.hasError() || xcb_connection_has_error(grabConn_))
        return false;
    // Asked before the server grab: the private connection waits while it lasts.
    const std::vector<xcb_window_t> parts = framePartsAt(window, rootPoint);
    if (parts.empty())
        return false;
    const auto locks = lockVariants();
    xcb_connection_t* c = grabConn_;
    struct Probes {
        std::vector<CheckedRequest> super;
        CheckedRequest everyModifier;
    };
    std::vector<Probes> probes(parts.size());
    // Inside a server grab no other client's grab can come or go between the probes.
    // The left button is down (this is its press), so no new press can meet a probe.
    xcb_grab_server(c);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (std::uint16_t lock : locks)
            probes[i].super.push_back(probeButton(c, parts[i], std::uint16_t(super | lock)));
        probes[i].everyModifier = probeButton(c, parts[i], kEveryModifier);
    }
    xcb_ungrab_server(c);
    xcb_flush(c);
    return std::any_of(probes.begin(), probes.end(), [](const Probes& p) {
        const bool superHeld =
            std::any_of(p.super.begin(), p.super.end(),
                        [](const CheckedRequest& r) { return r.refusedAccess(); });
        return superHeld && !p.everyModifier.refusedAccess();
    });
}

} // namespace kelo::platform::x11
