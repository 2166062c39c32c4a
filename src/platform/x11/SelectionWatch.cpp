#include "platform/x11/SelectionWatch.h"

#include <xcb/xfixes.h>

namespace kelo::platform::x11 {

std::optional<std::uint8_t> watchSelectionOwner(XcbConnection& conn, xcb_atom_t selection) {
    auto fixesEvent = conn.extensionEvent(&xcb_xfixes_id);
    if (!fixesEvent)
        return std::nullopt;
    xcb_connection_t* c = conn.raw();
    // XFixes answers nothing until the client has said which version it speaks.
    Reply<xcb_xfixes_query_version_reply_t> v(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!v)
        return std::nullopt;
    xcb_xfixes_select_selection_input(c, conn.root(), selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    return fixesEvent;
}

xcb_window_t selectionOwner(XcbConnection& conn, xcb_atom_t selection) {
    xcb_connection_t* c = conn.raw();
    Reply<xcb_get_selection_owner_reply_t> r(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return r ? r->owner : XCB_NONE;
}

} // namespace kelo::platform::x11
