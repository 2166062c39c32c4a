/*
 * Follows which client owns this screen's system tray selection. The constructor asks XFixes for
 * owner-change events, flushes, and then reads the current owner, so a change made after the read
 * still arrives as an event. onEvent then keeps owner_ up to date and emits a signal for each
 * change.
 */
#include "platform/x11/X11TrayHost.h"

#include "platform/x11/SelectionWatch.h"

#include <xcb/xfixes.h>

namespace kelo::platform::x11 {

X11TrayHost::X11TrayHost(XcbConnection& conn, QObject* parent) : TrayHost(parent), conn_(conn) {
    selection_ = conn_.internAtom("_NET_SYSTEM_TRAY_S" + QByteArray::number(conn_.screenNumber()));
    fixesEvent_ = watchSelectionOwner(conn_, selection_);
    if (!fixesEvent_)
        qCWarning(lcX11) << "the X server has no XFixes: a tray that starts later goes unseen";
    conn_.flush();
    owner_ = selectionOwner(conn_, selection_);
    conn_.addListener([this](const xcb_generic_event_t& ev) { onEvent(ev); });
}

void X11TrayHost::onEvent(const xcb_generic_event_t& ev) {
    if (!fixesEvent_ || (ev.response_type & 0x7f) != *fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY)
        return;
    auto& e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(ev);
    if (e.selection != selection_)
        return;
    const bool wasPresent = owner_ != XCB_NONE;
    const xcb_window_t before = owner_;
    // Any other subtype (the owner's window destroyed or its client closed) leaves no owner.
    owner_ = e.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? e.owner : XCB_NONE;
    if (owner_ == before)
        return;
    // A host replaced by another emits vanished and then appeared, in that order.
    if (wasPresent)
        emit vanished();
    if (owner_ != XCB_NONE) {
        qCDebug(lcX11) << "a system tray host appeared";
        emit appeared();
    }
}

} // namespace kelo::platform::x11
