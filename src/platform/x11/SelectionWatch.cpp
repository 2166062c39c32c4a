/*
 * Watches and reads the owner of one X selection. watchSelectionOwner needs XFixes: it gets the
 * extension's first event number, negotiates version 5.0, then asks for an event on every owner
 * change. selectionOwner is a single GetSelectionOwner request.
 */
#include "platform/x11/SelectionWatch.h"

#include <xcb/xfixes.h>

namespace kelo::platform::x11 {

namespace {
using XfixesQueryVersion = Request<xcb_xfixes_query_version, xcb_xfixes_query_version_reply>;
} // namespace

std::optional<std::uint8_t> watchSelectionOwner(XcbConnection& conn, xcb_atom_t selection) {
    // Without the XFixes extension there is no event number to answer, and nothing is requested
    // from the server.
    auto fixesEvent = conn.extensionEvent(&xcb_xfixes_id);
    if (!fixesEvent)
        return std::nullopt;
    xcb_connection_t* c = conn.raw();
    // XFixes answers nothing until the client has said which version it speaks.
    if (!XfixesQueryVersion(c, 5, 0))
        return std::nullopt;
    // The events for this selection are reported relative to the root window given here. All three
    // kinds of owner change are selected, so an owner that vanishes is reported as well as one
    // replaced.
    xcb_xfixes_select_selection_input(c, conn.root(), selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    return fixesEvent;
}

xcb_window_t selectionOwner(XcbConnection& conn, xcb_atom_t selection) {
    const GetSelectionOwner r(conn.raw(), selection);
    // A failed request reads as XCB_NONE, the same as a selection nobody owns.
    return r ? r->owner : xcb_window_t(XCB_NONE);
}

} // namespace kelo::platform::x11
