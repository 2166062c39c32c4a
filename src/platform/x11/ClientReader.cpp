/*
 * Reads X window facts in batches. send queues, for each window, the attribute request plus the
 * geometry and property requests its field mask asks for, then flushes. receive reads the replies
 * in the same order and fills one ClientFacts per window, then asks the X-Resource extension for
 * any pid that _NET_WM_PID did not give. read joins both steps, readOne and the property helpers
 * wrap single requests, and the constructor decides once whether X-Resource 1.2 is available.
 */
#include "platform/x11/ClientReader.h"

#include <xcb/res.h>

#include <algorithm>

namespace kelo::platform::x11 {

namespace {
using ResQueryVersion = Request<xcb_res_query_version, xcb_res_query_version_reply>;
using ResQueryClientIds = Request<xcb_res_query_client_ids, xcb_res_query_client_ids_reply>;
} // namespace

bool ClientFacts::hasState(xcb_atom_t a) const {
    // XCB_NONE never counts as present, even when the list holds it.
    return a != XCB_NONE && std::find(states.begin(), states.end(), a) != states.end();
}

ClientReader::ClientReader(XcbConnection& conn) : conn_(conn) {
    xcb_connection_t* c = conn_.raw();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_res_id);
    if (ext && ext->present) {
        // A missing extension, or a server below 1.2, leaves hasRes_ false, so receive never asks
        // for client pids.
        const ResQueryVersion v(c, 1, 2);
        // Client ids (and with them pids) came with version 1.2.
        hasRes_ = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
    }
}

WindowKind ClientReader::kindOf(const std::vector<std::uint32_t>& types) const {
    // The first type we know decides; vendor types before it are skipped.
    for (std::uint32_t t : types) {
        if (t == XCB_NONE)
            continue;
        if (t == conn_.atom(Atom::NET_WM_WINDOW_TYPE_NORMAL))
            return WindowKind::Normal;
        if (t == conn_.atom(Atom::NET_WM_WINDOW_TYPE_DIALOG))
            return WindowKind::Dialog;
        if (t == conn_.atom(Atom::NET_WM_WINDOW_TYPE_DESKTOP))
            return WindowKind::Desktop;
        if (t == conn_.atom(Atom::NET_WM_WINDOW_TYPE_DOCK))
            return WindowKind::Dock;
        for (Atom a : {Atom::NET_WM_WINDOW_TYPE_TOOLBAR, Atom::NET_WM_WINDOW_TYPE_MENU,
                       Atom::NET_WM_WINDOW_TYPE_UTILITY, Atom::NET_WM_WINDOW_TYPE_SPLASH,
                       Atom::NET_WM_WINDOW_TYPE_DROPDOWN_MENU, Atom::NET_WM_WINDOW_TYPE_POPUP_MENU,
                       Atom::NET_WM_WINDOW_TYPE_TOOLTIP, Atom::NET_WM_WINDOW_TYPE_NOTIFICATION,
                       Atom::NET_WM_WINDOW_TYPE_COMBO, Atom::NET_WM_WINDOW_TYPE_DND})
            if (t == conn_.atom(a))
                return WindowKind::Other;
    }
    // No type, or only unknown ones, counts as a normal window.
    return WindowKind::Normal;
}

namespace {
// What one window was asked; a field not asked for reads as missing.
struct Cookies {
    // Attributes are requested for every window whatever the mask; exists and viewable come from
    // their reply.
    GetWindowAttributes attrs;
    GetGeometry geometry;
    TranslateCoordinates translate;
    PropertyCookie wmExtents, gtkExtents, normalHints, state, type, desktop, pid, netName, wmName,
        wmClass, gtkId, kdeFile, strutPartial, strut;
};

// A missing or unreadable property gives an empty vector, which callers treat as unset.
std::vector<std::uint32_t> cardinalsOf(PropertyCookie& cookie) {
    auto v = readProperty(std::move(cookie));
    return v ? v->cardinals() : std::vector<std::uint32_t>{};
}

QString textOf(PropertyCookie& cookie) {
    auto v = readProperty(std::move(cookie));
    // Only 8-bit properties are read as text; any other format gives an empty string.
    return v && v->format == 8 ? decodeText(v->bytes, true) : QString();
}
} // namespace

struct ClientReader::Pending {
    // windows and cookies line up by index; the cookies hold outstanding replies until receive
    // consumes them.
    std::vector<xcb_window_t> windows;
    unsigned fields = 0;
    std::vector<Cookies> cookies;
};

std::vector<ClientFacts> ClientReader::read(const std::vector<xcb_window_t>& windows,
                                            unsigned fields) {
    auto pending = send(windows, fields);
    return receive(*pending);
}

std::shared_ptr<ClientReader::Pending> ClientReader::send(const std::vector<xcb_window_t>& windows,
                                                          unsigned fields) {
    xcb_connection_t* c = conn_.raw();
    const auto A = [this](Atom a) { return conn_.atom(a); };
    auto pending = std::make_shared<Pending>();
    pending->windows = windows;
    pending->fields = fields;
    std::vector<Cookies>& cookies = pending->cookies;
    // One Cookies per window, index for index, so receive can pair each reply with its window.
    cookies.resize(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        xcb_window_t w = windows[i];
        Cookies& k = cookies[i];
        k.attrs = GetWindowAttributes(c, w);
        if (fields & Position) {
            k.geometry = GetGeometry(c, w);
            // Translating the window's (0,0) to the root gives the client area's top-left in root
            // coordinates, whatever frames it sits in.
            k.translate = TranslateCoordinates(c, w, conn_.root(), 0, 0);
        }
        if (fields & Extents) {
            k.wmExtents = requestProperty(c, w, A(Atom::NET_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4);
            k.gtkExtents = requestProperty(c, w, A(Atom::GTK_FRAME_EXTENTS), XCB_ATOM_CARDINAL, 4);
            // The last argument caps how much is read: 4 extents, the 18 values of WM_SIZE_HINTS,
            // up to 64 state or type atoms.
            k.normalHints =
                requestProperty(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
        }
        if (fields & State) {
            k.state = requestProperty(c, w, A(Atom::NET_WM_STATE), XCB_ATOM_ATOM, 64);
            k.type = requestProperty(c, w, A(Atom::NET_WM_WINDOW_TYPE), XCB_ATOM_ATOM, 64);
            k.desktop = requestProperty(c, w, A(Atom::NET_WM_DESKTOP), XCB_ATOM_CARDINAL, 1);
        }
        if (fields & Identity) {
            k.pid = requestProperty(c, w, A(Atom::NET_WM_PID), XCB_ATOM_CARDINAL, 1);
            k.wmClass = requestProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
            // Any type is accepted for the application ids; textOf still requires 8-bit data.
            k.gtkId =
                requestProperty(c, w, A(Atom::GTK_APPLICATION_ID), XCB_GET_PROPERTY_TYPE_ANY, 256);
            k.kdeFile = requestProperty(c, w, A(Atom::KDE_NET_WM_DESKTOP_FILE),
                                        XCB_GET_PROPERTY_TYPE_ANY, 256);
        }
        if (fields & Title) {
            k.netName =
                requestProperty(c, w, A(Atom::NET_WM_NAME), A(Atom::UTF8_STRING), maxTitleLength);
            k.wmName =
                requestProperty(c, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, maxTitleLength);
        }
        if (fields & Struts) {
            k.strutPartial =
                requestProperty(c, w, A(Atom::NET_WM_STRUT_PARTIAL), XCB_ATOM_CARDINAL, 12);
            k.strut = requestProperty(c, w, A(Atom::NET_WM_STRUT), XCB_ATOM_CARDINAL, 4);
        }
    }
    // One flush sends the whole batch without reading a reply, so several sends can share one
    // round trip.
    xcb_flush(c);
    return pending;
}

std::vector<ClientFacts> ClientReader::receive(Pending& pending) {
    const std::vector<xcb_window_t>& windows = pending.windows;
    const unsigned fields = pending.fields;
    std::vector<Cookies>& cookies = pending.cookies;
    // out keeps the input's order and size, windows that no longer exist included.
    std::vector<ClientFacts> out(windows.size());
    std::vector<std::size_t> needResPid;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Cookies& k = cookies[i];
        ClientFacts& f = out[i];
        f.window = windows[i];
        const auto* attrs = k.attrs.get();
        // A null attributes reply marks the window as gone; the Position check below can also
        // clear exists.
        f.exists = attrs != nullptr;
        f.viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        if (fields & Position) {
            const auto* g = k.geometry.get();
            const auto* t = k.translate.get();
            // A rectangle needs both replies; missing either marks the window as gone, which
            // readOne reports as none.
            if (g && t)
                f.clientRect = {double(t->dst_x), double(t->dst_y), double(g->width),
                                double(g->height)};
            else
                f.exists = false;
        }
        if (fields & Extents) {
            f.wmExtents = parseExtents(cardinalsOf(k.wmExtents));
            f.gtkExtents = parseExtents(cardinalsOf(k.gtkExtents));
            f.winGravity = parseWinGravity(cardinalsOf(k.normalHints));
        }
        if (fields & State) {
            f.states = cardinalsOf(k.state);
            f.kind = kindOf(cardinalsOf(k.type));
            auto d = cardinalsOf(k.desktop);
            if (!d.empty())
                f.desktop = d[0];
        }
        if (fields & Identity) {
            auto p = cardinalsOf(k.pid);
            // 0x7fffffff is the largest positive signed 32-bit value; a pid outside 1 to that, on
            // a window that still exists, goes to the X-Resource query.
            if (!p.empty() && p[0] > 0 && p[0] <= 0x7fffffff)
                f.pid = Pid(p[0]);
            else if (f.exists)
                needResPid.push_back(i);
            if (auto v = readProperty(std::move(k.wmClass)); v && v->format == 8)
                f.wmClass = parseWmClass(v->bytes);
            f.gtkApplicationId = textOf(k.gtkId);
            f.kdeDesktopFile = textOf(k.kdeFile);
        }
        if (fields & Title) {
            auto net = readProperty(std::move(k.netName));
            auto old = readProperty(std::move(k.wmName));
            // _NET_WM_NAME wins when it is 8-bit text, WM_NAME is the fallback, and with neither
            // the title stays unset.
            if (net && net->format == 8)
                f.title = decodeText(net->bytes, true);
            else if (old && old->format == 8)
                // STRING is Latin-1; UTF8_STRING and COMPOUND_TEXT of plain ASCII read as UTF-8.
                f.title = decodeText(old->bytes, old->type != XCB_ATOM_STRING);
        }
        if (fields & Struts) {
            f.strutPartial = cardinalsOf(k.strutPartial);
            // A strut of the wrong length is dropped whole, so a non-empty vector always holds 12
            // (or 4) values.
            if (f.strutPartial.size() != 12)
                f.strutPartial.clear();
            f.strut = cardinalsOf(k.strut);
            if (f.strut.size() != 4)
                f.strut.clear();
        }
    }

    // Every client-id query is sent before any reply is read, so all missing pids together cost
    // one more round trip.
    if (hasRes_ && !needResPid.empty()) {
        xcb_connection_t* c = conn_.raw();
        std::vector<ResQueryClientIds> res;
        res.reserve(needResPid.size());
        for (std::size_t i : needResPid) {
            // The window id stands for the client that created it; the mask asks only for that
            // client's local pid.
            xcb_res_client_id_spec_t spec{windows[i], XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            res.emplace_back(c, 1, &spec);
        }
        for (std::size_t j = 0; j < needResPid.size(); ++j) {
            const auto* r = res[j].get();
            if (!r)
                continue;
            for (auto it = xcb_res_query_client_ids_ids_iterator(r); it.rem;
                 xcb_res_client_id_value_next(&it)) {
                // Only the first value with the pid mask and at least one word is used; break
                // leaves after it whether or not the pid was in range.
                if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID))
                    continue;
                if (xcb_res_client_id_value_value_length(it.data) < 1)
                    continue;
                std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
                if (pid > 0 && pid <= 0x7fffffff)
                    out[needResPid[j]].pid = Pid(pid);
                break;
            }
        }
    }
    return out;
}

std::optional<ClientFacts> ClientReader::readOne(xcb_window_t window, unsigned fields) {
    auto v = read({window}, fields);
    // An empty batch and a window that is gone both give none.
    if (v.empty() || !v[0].exists)
        return std::nullopt;
    return v[0];
}

std::optional<Pid> ClientReader::resourcePid(xcb_window_t window) {
    auto f = readOne(window, Identity);
    // This reads the whole Identity set, so a valid _NET_WM_PID comes first and the X-Resource pid
    // is only the fallback.
    return f ? f->pid : std::nullopt;
}

std::optional<std::vector<xcb_window_t>> ClientReader::windowListProperty(Atom property) {
    xcb_connection_t* c = conn_.raw();
    // 65536 windows is far more than any desktop has.
    auto v = readProperty(
        requestProperty(c, conn_.root(), conn_.atom(property), XCB_ATOM_WINDOW, 65536));
    // Only 32-bit data counts as a window list; a missing property or another format gives none,
    // while an empty list comes back empty.
    if (!v || v->format != 32)
        return std::nullopt;
    return v->cardinals();
}

std::optional<std::uint32_t> ClientReader::cardinalProperty(xcb_window_t window, Atom property) {
    xcb_connection_t* c = conn_.raw();
    // Any type is accepted and only the first item is kept; a property with no items gives none.
    auto v = readProperty(
        requestProperty(c, window, conn_.atom(property), XCB_GET_PROPERTY_TYPE_ANY, 1));
    if (!v)
        return std::nullopt;
    auto items = v->cardinals();
    if (items.empty())
        return std::nullopt;
    return items[0];
}

bool ClientReader::hasWmState(xcb_window_t window) {
    xcb_connection_t* c = conn_.raw();
    auto a = conn_.atom(Atom::WM_STATE);
    // Only presence matters: WM_STATE's own atom serves as the type, and any value read counts.
    return readProperty(requestProperty(c, window, a, a, 2)).has_value();
}

} // namespace kelo::platform::x11
