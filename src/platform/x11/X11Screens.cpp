/*
 * Reports the monitors and their usable areas, keeping the result until events make it stale. The
 * constructor selects RandR, structure and property events on the root and watches the
 * compositing-manager selection. An observer drops monitors_ and cached_ when matching events
 * arrive, while onEvent emits screensChanged and compositingChanged. screens() combines three
 * sources: monitors(), which uses RandR 1.5 or falls back to the root geometry; struts(), cached
 * per client; and _NET_WORKAREA. mainScreen() picks the screen holding the active window, then the
 * one under the pointer, then the first.
 */
#include "platform/x11/X11Screens.h"

#include "platform/x11/SelectionWatch.h"

#include <xcb/randr.h>
#include <xcb/xfixes.h>

#include <QGuiApplication>
#include <QScreen>

namespace kelo::platform::x11 {

namespace {
using RandrQueryVersion = Request<xcb_randr_query_version, xcb_randr_query_version_reply>;
using RandrGetMonitors = Request<xcb_randr_get_monitors, xcb_randr_get_monitors_reply>;
} // namespace

X11Screens::X11Screens(XcbConnection& conn, X11WindowSystem& windows, QObject* parent)
    : Screens(parent), conn_(conn), windows_(windows) {
    xcb_connection_t* c = conn_.raw();
    randrEvent_ = conn_.extensionEvent(&xcb_randr_id);
    if (randrEvent_) {
        const RandrQueryVersion v(c, 1, 5);
        // The major version is 1 in practice, so this requires at least 1.5, the version that has
        // GetMonitors.
        hasMonitors_ = v && (v->major_version > 1 || v->minor_version >= 5);
        xcb_randr_select_input(c, conn_.root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    // Structure events report root resizes as ConfigureNotify; property events report the client
    // list, the work area, the current desktop and strut changes.
    conn_.selectEvents(conn_.root(),
                       XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);

    // The compositing-manager selection is named per screen, for example _NET_WM_CM_S0 on screen
    // 0.
    cmSelection_ = conn_.internAtom("_NET_WM_CM_S" + QByteArray::number(conn_.screenNumber()));
    fixesEvent_ = watchSelectionOwner(conn_, cmSelection_);
    // The watch is sent before the owner is read, so an owner change after this read still
    // produces an event.
    conn_.flush();
    compositing_ = compositingActive();
    // Fills strutsOf_ and lastStruts_, so the first checkStruts has something to compare with; the
    // returned list is not used here.
    struts();
    conn_.addListener([this](const xcb_generic_event_t& ev) { onEvent(ev); });
    conn_.addObserver([this](const xcb_generic_event_t& ev) {
        // Monitor geometry drops on RandR and root-resize events; the assembled screens also drop
        // on any event that changesScreens accepts.
        if (movesMonitors(ev))
            monitors_.reset();
        if (cached_ && changesScreens(ev))
            cached_.reset();
    });
}

std::vector<X11Screens::Monitor> X11Screens::monitors() {
    std::vector<Monitor> out;
    xcb_connection_t* c = conn_.raw();
    if (hasMonitors_) {
        // The last argument asks for active monitors only.
        const RandrGetMonitors r(c, conn_.root(), 1);
        if (r) {
            // One name lookup is made for each kept monitor, in the same order as out, so names[i]
            // belongs to out[i].
            std::vector<GetAtomName> names;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* m = it.data;
                if (m->width == 0 || m->height == 0)
                    continue;
                out.push_back({{},
                               {double(m->x), double(m->y), double(m->width), double(m->height)},
                               m->primary != 0});
                names.emplace_back(c, m->name);
            }
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (const auto* n = names[i].get())
                    out[i].name = QString::fromUtf8(xcb_get_atom_name_name(n),
                                                    xcb_get_atom_name_name_length(n));
            }
        }
    }
    // Reached without RandR 1.5, when the request fails, or when every monitor has a zero size.
    if (out.empty()) {
        // No RandR monitors: the root window is the one screen.
        const GetGeometry g(c, conn_.root());
        // The live root geometry is used when it can be read, otherwise the size from the
        // connection setup.
        double w = g ? g->width : conn_.screen().width_in_pixels;
        double h = g ? g->height : conn_.screen().height_in_pixels;
        out.push_back({QStringLiteral("screen"), {0, 0, w, h}, true});
    }
    // Moves the primary monitor to the front and keeps the others in order; screens() takes the
    // front as primary, and if none is flagged the first listed stays in front.
    std::stable_partition(out.begin(), out.end(), [](const Monitor& m) { return m.primary; });
    return out;
}

std::vector<Strut> X11Screens::struts() {
    Size root{double(conn_.screen().width_in_pixels), double(conn_.screen().height_in_pixels)};
    const GetGeometry g(conn_.raw(), conn_.root());
    if (g)
        root = {double(g->width), double(g->height)};
    // Only the clients whose struts are not known are read: the list changes with
    // every panel that opens or closes, and a client reports each change of its
    // struts.
    const std::vector<xcb_window_t> clients = windows_.managedClients();
    std::vector<xcb_window_t> unknown;
    for (xcb_window_t w : clients)
        if (!strutsOf_.count(w))
            unknown.push_back(w);
    std::unordered_map<xcb_window_t, ClientFacts> read;
    for (ClientFacts& f : windows_.reader().read(unknown, ClientReader::Struts)) {
        // Kept only while the window reports its changes (see strutsOf_).
        if (f.exists && conn_.eventsSelected(f.window, XCB_EVENT_MASK_PROPERTY_CHANGE))
            strutsOf_[f.window] = {f.strutPartial, f.strut};
        // Windows that report no property changes are not cached, so they are read again on every
        // call.
        read[f.window] = std::move(f);
    }
    std::unordered_map<xcb_window_t, KnownStruts> stillListed;
    std::vector<Strut> out;
    lastStruts_.clear();
    for (xcb_window_t w : clients) {
        ClientFacts f;
        if (auto r = read.find(w); r != read.end()) {
            f = std::move(r->second);
        } else {
            // Every listed client is either just read or already in strutsOf_, so at() finds it.
            const KnownStruts& k = strutsOf_.at(w);
            f.window = w;
            f.exists = true;
            f.strutPartial = k.partial;
            f.strut = k.plain;
        }
        // Only entries for clients still listed survive the swap below, so windows that left the
        // list are forgotten.
        if (auto k = strutsOf_.find(w); k != strutsOf_.end())
            stillListed.insert(*k);
        if (!f.exists || (f.strutPartial.empty() && f.strut.empty()))
            continue;
        for (const Strut& s : strutsFrom(f.strutPartial, f.strut, root))
            out.push_back(s);
        // lastStruts_ flattens each window id with its strut values, which is what checkStruts
        // compares.
        lastStruts_.push_back(f.window);
        lastStruts_.insert(lastStruts_.end(), f.strutPartial.begin(), f.strutPartial.end());
        lastStruts_.insert(lastStruts_.end(), f.strut.begin(), f.strut.end());
    }
    strutsOf_ = std::move(stillListed);
    return out;
}

std::optional<Rect> X11Screens::workArea() {
    xcb_connection_t* c = conn_.raw();
    auto area =
        requestProperty(c, conn_.root(), conn_.atom(Atom::NET_WORKAREA), XCB_ATOM_CARDINAL, 4 * 64);
    auto desktop = requestProperty(c, conn_.root(), conn_.atom(Atom::NET_CURRENT_DESKTOP),
                                   XCB_ATOM_CARDINAL, 1);
    auto values = readProperty(std::move(area));
    auto current = readProperty(std::move(desktop));
    if (!values)
        return std::nullopt;
    std::optional<std::uint32_t> index;
    if (current && !current->cardinals().empty())
        index = current->cardinals().front();
    // The desktop index is left empty when the property is missing or has no values.
    return workAreaOf(values->cardinals(), index);
}

double X11Screens::pixelRatioFor(const QString& name, const Rect& frame) {
    // qGuiApp is a plain cast, wrong (and undefined) under a QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1.0;
    const auto qscreens = QGuiApplication::screens();
    // A name match comes first; after that, Qt's logical geometry times its ratio is compared
    // exactly with the X frame. For example, 1280x720 at ratio 2 matches 2560x1440.
    for (QScreen* s : qscreens)
        if (s->name() == name)
            return s->devicePixelRatio();
    for (QScreen* s : qscreens) {
        double r = s->devicePixelRatio();
        QRect g = s->geometry();
        if (g.x() * r == frame.x && g.y() * r == frame.y && g.width() * r == frame.width &&
            g.height() * r == frame.height)
            return r;
    }
    return 1.0;
}

bool X11Screens::movesMonitors(const xcb_generic_event_t& ev) const {
    // Masking drops the bit that marks events sent by another client.
    const int type = ev.response_type & 0x7f;
    // RandR event codes are offsets from the extension's first event.
    if (randrEvent_ && (type == *randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                        type == *randrEvent_ + XCB_RANDR_NOTIFY))
        return true;
    return type == XCB_CONFIGURE_NOTIFY &&
           reinterpret_cast<const xcb_configure_notify_event_t&>(ev).window == conn_.root();
}

bool X11Screens::changesScreens(const xcb_generic_event_t& ev) const {
    const int type = ev.response_type & 0x7f;
    if (movesMonitors(ev))
        return true;
    // A dock with a strut that comes or goes changes the client list.
    if (type != XCB_PROPERTY_NOTIFY)
        return false;
    const xcb_atom_t a = reinterpret_cast<const xcb_property_notify_event_t&>(ev).atom;
    // Strut atoms count on any window; the others matter for a root change.
    return a == conn_.atom(Atom::NET_WM_STRUT) || a == conn_.atom(Atom::NET_WM_STRUT_PARTIAL) ||
           a == conn_.atom(Atom::NET_CLIENT_LIST) || a == conn_.atom(Atom::NET_WORKAREA) ||
           a == conn_.atom(Atom::NET_CURRENT_DESKTOP);
}

std::vector<ScreenInfo> X11Screens::screens() {
    conn_.readAhead();
    if (cached_)
        return *cached_;
    if (!monitors_)
        monitors_ = monitors();
    const std::vector<Monitor> mons = *monitors_;
    auto st = struts();
    const auto area = workArea();
    // The root size is grown to cover every monitor's far edge.
    Size root{double(conn_.screen().width_in_pixels), double(conn_.screen().height_in_pixels)};
    double maxX = 0, maxY = 0;
    for (const Monitor& m : mons)
        maxX = std::max(maxX, m.frame.maxX()), maxY = std::max(maxY, m.frame.maxY());
    root = {std::max(root.width, maxX), std::max(root.height, maxY)};
    // monitors() never returns an empty list, so front() exists and is the primary monitor.
    const double primaryHeight = mons.front().frame.height;
    std::vector<Rect> frames;
    for (const Monitor& m : mons)
        frames.push_back(m.frame);
    std::vector<ScreenInfo> out;
    for (const Monitor& m : mons) {
        ScreenInfo s;
        s.name = m.name;
        s.frame = flipped(m.frame, primaryHeight);
        // The visible area starts as the monitor minus the struts and is then clipped by the work
        // area when there is one.
        Rect visible = visibleFrame(m.frame, st, root);
        if (area)
            visible = withinWorkArea(visible, m.frame, *area, st, root, frames);
        s.visibleFrame = flipped(visible, primaryHeight);
        s.devicePixelRatio = pixelRatioFor(m.name, m.frame);
        out.push_back(s);
    }
    // The result stays cached until the observer resets it.
    cached_ = out;
    return out;
}

std::optional<ScreenInfo> X11Screens::mainScreen() {
    auto all = screens();
    if (all.empty())
        return std::nullopt;
    // Each screen frame goes through flipped with the same height that screens() used before it is
    // intersected with the active window's frame.
    const double h = all.front().frame.height;
    if (auto active = windows_.activeWindow()) {
        if (auto f = windows_.frame(*active)) {
            // The screen holding most of the window.
            const ScreenInfo* best = nullptr;
            double bestArea = 0;
            for (const ScreenInfo& s : all) {
                auto i = flipped(s.frame, h).intersection(*f);
                double area = i ? i->width * i->height : 0;
                // Only a positive overlap counts, so a window off every screen falls through to
                // the pointer test.
                if (area > bestArea)
                    best = &s, bestArea = area;
            }
            if (best)
                return *best;
        }
    }
    const QueryPointer p(conn_.raw(), conn_.root());
    // same_screen is false when the pointer is on another X screen.
    if (p && p->same_screen) {
        Point pt{double(p->root_x), double(p->root_y)};
        for (const ScreenInfo& s : all)
            if (flipped(s.frame, h).containsHalfOpen(pt))
                return s;
    }
    return all.front();
}

bool X11Screens::compositingActive() {
    if (cmSelection_ == XCB_NONE)
        return false;
    return selectionOwner(conn_, cmSelection_) != XCB_NONE;
}

// A property rewrite that leaves every strut value unchanged emits nothing.
void X11Screens::checkStruts() {
    auto before = lastStruts_;
    struts();
    if (before != lastStruts_)
        emit screensChanged();
}

void X11Screens::onEvent(const xcb_generic_event_t& ev) {
    const int type = ev.response_type & 0x7f;
    if (randrEvent_ && (type == *randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                        type == *randrEvent_ + XCB_RANDR_NOTIFY)) {
        emit screensChanged();
        return;
    }
    if (fixesEvent_ && type == *fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        auto& e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(ev);
        // Owner changes of other selections are ignored.
        if (e.selection != cmSelection_)
            return;
        bool now = compositingActive();
        if (now != compositing_) {
            compositing_ = now;
            emit compositingChanged(now);
        }
        return;
    }
    if (type == XCB_DESTROY_NOTIFY) {
        // Its id may come back as another window's.
        strutsOf_.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(ev).window);
        return;
    }
    if (type == XCB_CONFIGURE_NOTIFY) {
        auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(ev);
        // A root ConfigureNotify means the screen size changed.
        if (e.window == conn_.root())
            emit screensChanged();
        return;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
        bool strutChange = e.atom == conn_.atom(Atom::NET_WM_STRUT) ||
                           e.atom == conn_.atom(Atom::NET_WM_STRUT_PARTIAL);
        // Dropping this window's cached struts makes the next struts() read it again.
        if (strutChange)
            strutsOf_.erase(e.window);
        const bool onRoot = e.window == conn_.root();
        bool listChange = onRoot && e.atom == conn_.atom(Atom::NET_CLIENT_LIST);
        // Strut and client-list changes are compared first, while work-area and desktop changes
        // emit without any comparison.
        if (strutChange || listChange)
            checkStruts();
        else if (onRoot && (e.atom == conn_.atom(Atom::NET_WORKAREA) ||
                            e.atom == conn_.atom(Atom::NET_CURRENT_DESKTOP)))
            emit screensChanged();
    }
}

} // namespace kelo::platform::x11
