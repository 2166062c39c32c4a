/*
 * Opens its own xcb connection to a display and answers questions about it synchronously: each
 * method sends a request and blocks for its reply, which Reply frees with std::free. Geometry
 * questions walk the window tree up to the root's child that a window manager reparents a client
 * into. EWMH questions read 32-bit properties of the root or of a window. RandR, XKB, SHAPE and
 * image requests cover monitors, keyboard groups, shapes and pixels. m_root is the root of the
 * screen named in the display string, and most calls start from it.
 */
#include "XProbe.h"

#include <cmath>

#include "Wait.h"

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
// xkb.h names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelo::e2e {

namespace {

// Replies from xcb are malloc'd, so they are released with std::free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

XProbe::XProbe(const QString& display) {
    int screen = 0;
    // screen receives the screen number from the display string, e.g. 0 for ":1" or 1 for ":1.1".
    m_conn = xcb_connect(display.toLocal8Bit().constData(), &screen);
    // On failure the root is left unset, and isConnected() then answers false.
    if (xcb_connection_has_error(m_conn))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
}

XProbe::~XProbe() {
    // xcb_connect returns a connection object even when it fails, and that object must be
    // disconnected too.
    if (m_conn)
        xcb_disconnect(m_conn);
}

// Allows one pixel of slack on each of the four values: a frame at 101,99 of 400x301 matches (100,
// 100, 400, 300).
bool nearFrame(const std::optional<XRect>& r, double x, double y, double w, double h) {
    return r && std::abs(r->x - x) <= 1 && std::abs(r->y - y) <= 1 && std::abs(r->width - w) <= 1 &&
           std::abs(r->height - h) <= 1;
}

// Formats as "x,y wxh", e.g. "100,100 400x300", or as "none".
std::string describeFrame(const std::optional<XRect>& r) {
    if (!r)
        return "none";
    return std::to_string(r->x) + "," + std::to_string(r->y) + " " + std::to_string(r->width) +
           "x" + std::to_string(r->height);
}

bool XProbe::isConnected() const {
    return m_conn && !xcb_connection_has_error(m_conn);
}

std::uint32_t XProbe::atom(const QString& name) {
    QByteArray n = name.toLatin1();
    // only_if_exists is 0, so an unknown name is created rather than answered with none. A failed
    // request gives XCB_ATOM_NONE.
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        m_conn, xcb_intern_atom(m_conn, 0, uint16_t(n.size()), n.constData()), nullptr));
    return r ? r->atom : std::uint32_t(XCB_ATOM_NONE);
}

QString XProbe::atomName(std::uint32_t a) {
    Reply<xcb_get_atom_name_reply_t> r(
        xcb_get_atom_name_reply(m_conn, xcb_get_atom_name(m_conn, a), nullptr));
    if (!r)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(r.get()),
                               xcb_get_atom_name_name_length(r.get()));
}

std::optional<QByteArray> XProbe::propertyBytes(WindowId w, const QString& name) {
    // Asks for up to 1 << 20 units of four bytes (4 MiB), of any type. A missing property comes
    // back with type none.
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
        nullptr));
    if (!r || r->type == XCB_ATOM_NONE)
        return std::nullopt;
    int len = xcb_get_property_value_length(r.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), len);
}

std::optional<std::vector<std::uint32_t>> XProbe::property32(WindowId w, const QString& name) {
    // Up to 65536 values. Properties of format 8 or 16 are refused rather than reinterpreted.
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr));
    if (!r || r->type == XCB_ATOM_NONE || r->format != 32)
        return std::nullopt;
    auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The value length is in bytes, so it is divided by four.
    int n = xcb_get_property_value_length(r.get()) / 4;
    return std::vector<std::uint32_t>(v, v + n);
}

std::optional<WindowId> XProbe::frameWindowOf(WindowId client) {
    WindowId w = client;
    // Climbs parents until it reaches the window whose parent is the root. With a window manager
    // that window is the frame; without one it is the client itself. The depth of 32 bounds the
    // walk.
    for (int depth = 0; depth < 32; ++depth) {
        Reply<xcb_query_tree_reply_t> t(
            xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, w), nullptr));
        if (!t)
            return std::nullopt;
        // A parent of none means w is the root itself.
        if (t->parent == t->root || t->parent == XCB_WINDOW_NONE)
            return w;
        w = t->parent;
    }
    return std::nullopt;
}

std::optional<XRect> XProbe::frameOf(WindowId client) {
    auto frame = frameWindowOf(client);
    if (!frame)
        return std::nullopt;
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, *frame), nullptr));
    if (!g)
        return std::nullopt;
    // The frame is a child of the root, so its position is already in root coordinates.
    return XRect{g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
}

std::optional<XRect> XProbe::clientRect(WindowId client) {
    // Both requests go out before either reply is awaited, so one round trip serves both.
    auto gc = xcb_get_geometry(m_conn, client);
    auto tc = xcb_translate_coordinates(m_conn, client, m_root, 0, 0);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(m_conn, gc, nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(m_conn, tc, nullptr));
    if (!g || !t)
        return std::nullopt;
    // The position is where the client's origin lies on the root. The size is the client area
    // without its border.
    return XRect{t->dst_x, t->dst_y, g->width, g->height};
}

std::optional<Extents> XProbe::frameExtents(WindowId client) {
    auto v = property32(client, QStringLiteral("_NET_FRAME_EXTENTS"));
    if (!v || v->size() < 4)
        return std::nullopt;
    return Extents{int((*v)[0]), int((*v)[1]), int((*v)[2]), int((*v)[3])};
}

std::optional<WindowId> XProbe::activeWindow() {
    auto v = property32(m_root, QStringLiteral("_NET_ACTIVE_WINDOW"));
    // A zero window means nothing is active.
    if (!v || v->empty() || (*v)[0] == 0)
        return std::nullopt;
    return (*v)[0];
}

std::vector<WindowId> XProbe::clientList() {
    // A missing property gives an empty list, not a failure.
    return property32(m_root, QStringLiteral("_NET_CLIENT_LIST")).value_or(std::vector<WindowId>{});
}

std::vector<WindowId> XProbe::clientListStacking() {
    return property32(m_root, QStringLiteral("_NET_CLIENT_LIST_STACKING"))
        .value_or(std::vector<WindowId>{});
}

bool XProbe::isMapped(WindowId w) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, w), nullptr));
    // Only viewable counts: a mapped window under an unmapped parent does not.
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool XProbe::exists(WindowId w) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, w), nullptr));
    // Any reply means the window id is still valid; a destroyed window gets an error and no reply.
    return bool(a);
}

std::optional<QString> XProbe::title(WindowId w) {
    // _NET_WM_NAME is read first, as UTF-8. The older WM_NAME, read as Latin-1, is used only when
    // it is missing.
    if (auto net = propertyBytes(w, QStringLiteral("_NET_WM_NAME")))
        return QString::fromUtf8(*net);
    if (auto old = propertyBytes(w, QStringLiteral("WM_NAME")))
        return QString::fromLatin1(*old);
    return std::nullopt;
}

std::vector<QString> XProbe::netWmState(WindowId w) {
    std::vector<QString> names;
    for (std::uint32_t a :
         property32(w, QStringLiteral("_NET_WM_STATE")).value_or(std::vector<std::uint32_t>{}))
        names.push_back(atomName(a));
    return names;
}

std::optional<XRect> XProbe::workArea() {
    // Only the first four values are used.
    auto v = property32(m_root, QStringLiteral("_NET_WORKAREA"));
    if (!v || v->size() < 4)
        return std::nullopt;
    return XRect{int((*v)[0]), int((*v)[1]), int((*v)[2]), int((*v)[3])};
}

bool XProbe::hasSelectionOwner(const QString& selection) {
    Reply<xcb_get_selection_owner_reply_t> r(xcb_get_selection_owner_reply(
        m_conn, xcb_get_selection_owner(m_conn, atom(selection)), nullptr));
    // A selection without an owner answers window none.
    return r && r->owner != XCB_WINDOW_NONE;
}

bool XProbe::windowManagerRunning() {
    // The EWMH check: the root points at a window that must point back at itself. A stale property
    // left by a window manager that has exited fails, because that window is gone.
    auto v = property32(m_root, QStringLiteral("_NET_SUPPORTING_WM_CHECK"));
    if (!v || v->empty())
        return false;
    auto child = property32((*v)[0], QStringLiteral("_NET_SUPPORTING_WM_CHECK"));
    return child && !child->empty() && (*child)[0] == (*v)[0];
}

bool XProbe::windowManagerFramesWindows(std::chrono::milliseconds timeout) {
    // A throw-away 10x10 window. Mapping it and seeing it reparented proves that the window
    // manager frames new windows.
    xcb_window_t w = xcb_generate_id(m_conn);
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(m_conn, w);
    xcb_flush(m_conn);
    bool framed = waitUntil(
        [&] {
            auto frame = frameWindowOf(w);
            return frame && *frame != w;
        },
        timeout);
    // Destroyed whether or not it was framed.
    xcb_destroy_window(m_conn, w);
    xcb_flush(m_conn);
    return framed;
}

std::optional<std::pair<int, int>> XProbe::pointer() {
    Reply<xcb_query_pointer_reply_t> r(
        xcb_query_pointer_reply(m_conn, xcb_query_pointer(m_conn, m_root), nullptr));
    if (!r)
        return std::nullopt;
    return std::pair<int, int>{r->root_x, r->root_y};
}

bool XProbe::setMonitors(const std::vector<XRect>& wanted) {
    // Monitor requests need the client to have announced RandR 1.5.
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(m_conn, xcb_randr_query_version(m_conn, 1, 5), nullptr));
    // Below 1.5 the server has no monitor requests, so nothing is changed.
    if (!version || version->major_version < 1 ||
        (version->major_version == 1 && version->minor_version < 5))
        return false;
    Reply<xcb_randr_get_screen_resources_reply_t> res(xcb_randr_get_screen_resources_reply(
        m_conn, xcb_randr_get_screen_resources(m_conn, m_root), nullptr));
    if (!res || wanted.empty())
        return false;
    Reply<xcb_randr_get_monitors_reply_t> old(
        xcb_randr_get_monitors_reply(m_conn, xcb_randr_get_monitors(m_conn, m_root, 0), nullptr));
    // Every existing monitor is deleted by name before the new ones are set.
    if (old) {
        for (auto it = xcb_randr_get_monitors_monitors_iterator(old.get()); it.rem;
             xcb_randr_monitor_info_next(&it))
            xcb_randr_delete_monitor(m_conn, m_root, it.data->name);
    }
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_outputs(res.get());
    int outputCount = xcb_randr_get_screen_resources_outputs_length(res.get());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // The first monitor takes the screen's one output, so that its automatic monitor
        // goes away; the others have none.
        // Sent by hand: through libxcb 1.15's SetMonitor, a monitor without outputs
        // closed the connection (request length exceeded).
        struct {
            std::uint8_t major;
            std::uint8_t minor;
            std::uint16_t length;
            xcb_window_t window;
            xcb_randr_monitor_info_t info;
        } m{};
        // major and length stay zero: xcb_send_request fills in the extension's major opcode and
        // the request length.
        m.minor = XCB_RANDR_SET_MONITOR;
        m.window = m_root;
        xcb_randr_output_t output = outputCount > 0 ? outputs[0] : 0;
        // The names are the atoms KELO-0, KELO-1 and so on, and only the first is primary.
        m.info.name = atom(QStringLiteral("KELO-%1").arg(i));
        m.info.primary = i == 0;
        m.info.automatic = 0;
        m.info.nOutput = (i == 0 && outputCount > 0) ? 1 : 0;
        m.info.x = int16_t(wanted[i].x);
        m.info.y = int16_t(wanted[i].y);
        m.info.width = uint16_t(wanted[i].width);
        m.info.height = uint16_t(wanted[i].height);
        // Physical size from the pixel size: a width of 1920 gives 1920 * 254 / 960 = 508 mm.
        m.info.width_in_millimeters = uint32_t(wanted[i].width * 254 / 960);
        m.info.height_in_millimeters = uint32_t(wanted[i].height * 254 / 960);
        // xcb_send_request needs two spare iovec slots before the ones it is given, so the request
        // starts at parts[2].
        iovec parts[4];
        parts[2].iov_base = &m;
        parts[2].iov_len = sizeof m;
        parts[3].iov_base = &output;
        // The output id is sent only for the first monitor. For the others this part has length
        // zero.
        parts[3].iov_len = m.info.nOutput * sizeof output;
        // Two parts, the RandR extension, SetMonitor, and a request without a reply.
        xcb_protocol_request_t request{2, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
        xcb_void_cookie_t cookie{
            xcb_send_request(m_conn, XCB_REQUEST_CHECKED, parts + 2, &request)};
        // Checked, so a refused monitor stops the loop and leaves the ones already set in place.
        xcb_generic_error_t* e = xcb_request_check(m_conn, cookie);
        if (e) {
            std::free(e);
            return false;
        }
    }
    // Read back to confirm. monitors() lists the primary first, which matches wanted, since its
    // first entry is the one made primary.
    return monitors() == wanted;
}

std::vector<XRect> XProbe::monitors() {
    std::vector<XRect> list;
    Reply<xcb_randr_get_monitors_reply_t> r(
        xcb_randr_get_monitors_reply(m_conn, xcb_randr_get_monitors(m_conn, m_root, 1), nullptr));
    if (!r)
        return list;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        XRect rect{it.data->x, it.data->y, it.data->width, it.data->height};
        // Primary first, the rest in the server's order.
        if (it.data->primary)
            list.insert(list.begin(), rect);
        else
            list.push_back(rect);
    }
    return list;
}

QImage XProbe::screenshot() {
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, m_root), nullptr));
    if (!g)
        return {};
    const int w = g->width, h = g->height;
    QImage image(w, h, QImage::Format_RGB32);
    // In bands, so that no single reply exceeds the request size limits.
    const int band = 128;
    for (int y = 0; y < h; y += band) {
        int bh = std::min(band, h - y);
        Reply<xcb_get_image_reply_t> r(
            xcb_get_image_reply(m_conn,
                                xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0,
                                              int16_t(y), uint16_t(w), uint16_t(bh), ~0u),
                                nullptr));
        // Only depths of 24 or more are read, as four bytes a pixel.
        if (!r || r->depth < 24)
            return {};
        const uint8_t* data = xcb_get_image_data(r.get());
        int len = xcb_get_image_data_length(r.get());
        // The row stride is derived from the reply length, since rows may be padded. It must hold
        // at least four bytes per pixel.
        int stride = len / bh;
        if (stride < w * 4)
            return {};
        for (int row = 0; row < bh; ++row)
            std::memcpy(image.scanLine(y + row), data + row * stride, size_t(w) * 4);
    }
    return image;
}

QColor XProbe::pixel(int x, int y) {
    Reply<xcb_get_image_reply_t> r(xcb_get_image_reply(
        m_conn,
        xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(x), int16_t(y), 1, 1, ~0u),
        nullptr));
    if (!r || xcb_get_image_data_length(r.get()) < 4)
        return {};
    std::uint32_t v;
    std::memcpy(&v, xcb_get_image_data(r.get()), 4);
    // The alpha byte is forced to 0xff so the QColor is opaque.
    return QColor::fromRgb(QRgb(v | 0xff000000u));
}

std::optional<int> XProbe::grabKeyboard() {
    // owner_events is 1, with asynchronous modes for pointer and keyboard. The caller reads the
    // status.
    Reply<xcb_grab_keyboard_reply_t> r(
        xcb_grab_keyboard_reply(m_conn,
                                xcb_grab_keyboard(m_conn, 1, m_root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr));
    if (!r)
        return std::nullopt;
    // Success, or the server's reason for refusing, e.g. a grab already held by another client.
    return r->status;
}

void XProbe::ungrabKeyboard() {
    xcb_ungrab_keyboard(m_conn, XCB_CURRENT_TIME);
    // A round trip, so that the server has done it when this returns.
    std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
}

std::optional<int> XProbe::lockKeyboardGroup(int group) {
    Reply<xcb_xkb_use_extension_reply_t> ext(
        xcb_xkb_use_extension_reply(m_conn, xcb_xkb_use_extension(m_conn, 1, 0), nullptr));
    if (!ext || !ext->supported)
        return std::nullopt;
    // Locks the group only; modifier locks and latches are left untouched.
    xcb_xkb_latch_lock_state(m_conn, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, std::uint8_t(group), 0, 0,
                             0);
    Reply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
        m_conn, xcb_xkb_get_state(m_conn, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (!state)
        return std::nullopt;
    // Answers the group the server reports afterwards, which callers can compare with the one they
    // asked for.
    return int(state->group);
}

// The keyboard counts as free when a grab of our own succeeds, which another client's active grab
// prevents. Our grab is released at once.
bool XProbe::keyboardIsFree() {
    auto status = grabKeyboard();
    if (status == XCB_GRAB_STATUS_SUCCESS)
        ungrabKeyboard();
    return status == XCB_GRAB_STATUS_SUCCESS;
}

std::vector<WindowId> XProbe::mappedOverrideRedirectWindows(const QString& title) {
    return rootChildrenTitled(title, true);
}

std::vector<WindowId> XProbe::topLevelWindows(const QString& title) {
    return rootChildrenTitled(title, false);
}

// Only direct children of the root are looked at, with one attributes and one title round trip
// each.
std::vector<WindowId> XProbe::rootChildrenTitled(const QString& title,
                                                 bool mappedOverrideRedirectOnly) {
    std::vector<WindowId> found;
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr));
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < n; ++i) {
        Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
            m_conn, xcb_get_window_attributes(m_conn, children[i]), nullptr));
        if (!a || (mappedOverrideRedirectOnly &&
                   (!a->override_redirect || a->map_state != XCB_MAP_STATE_VIEWABLE)))
            continue;
        // A window without a title never matches.
        if (this->title(children[i]) == title)
            found.push_back(children[i]);
    }
    return found;
}

std::vector<XRect> XProbe::boundingShape(WindowId w) {
    std::vector<XRect> out;
    auto frame = frameOf(w);
    if (!frame)
        return out;
    Reply<xcb_shape_get_rectangles_reply_t> r(xcb_shape_get_rectangles_reply(
        m_conn, xcb_shape_get_rectangles(m_conn, w, XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!r)
        return out;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r.get());
    const int n = xcb_shape_get_rectangles_rectangles_length(r.get());
    for (int i = 0; i < n; ++i)
        out.push_back(
            {frame->x + rects[i].x, frame->y + rects[i].y, rects[i].width, rects[i].height});
    return out;
}

} // namespace kelo::e2e
