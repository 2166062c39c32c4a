// X11WindowSystem: what windows say of themselves in their properties (title,
// pid, class, icon) and the root's (the active window, the current desktop).
#include "platform/x11/X11WindowSystem.h"

#include <algorithm>

namespace kelo::platform::x11 {

namespace {
// _NET_WM_ICON read limit: 4 MiB of pixels.
constexpr std::uint32_t maxIconLongs = 1u << 20;
} // namespace

std::vector<WindowId> X11WindowSystem::windowsOfProcess(Pid pid) {
    return windowsOfProcesses({pid});
}

std::vector<WindowId> X11WindowSystem::windowsOfProcesses(const std::vector<Pid>& pids) {
    // The window manager updates its two lists one after the other; a window
    // that is already stacked counts too.
    std::vector<xcb_window_t> windows = managedClients();
    for (xcb_window_t w : stackingFrontToBack())
        if (std::find(windows.begin(), windows.end(), w) == windows.end())
            windows.push_back(w);
    const auto facts = reader_.read(windows, ClientReader::Identity);
    std::vector<WindowId> out;
    for (Pid pid : pids)
        for (const ClientFacts& f : facts)
            if (f.exists && f.pid == pid &&
                std::find(out.begin(), out.end(), f.window) == out.end())
                out.push_back(f.window);
    return out;
}

std::optional<QString> X11WindowSystem::title(WindowId window) {
    auto f = reader_.readOne(window, ClientReader::Title);
    if (!f)
        return std::nullopt;
    return f->title.value_or(QString());
}

std::vector<std::optional<QString>> X11WindowSystem::titles(const std::vector<WindowId>& windows) {
    std::vector<xcb_window_t> ids(windows.begin(), windows.end());
    std::vector<std::optional<QString>> out;
    for (const ClientFacts& f : reader_.read(ids, ClientReader::Title))
        out.push_back(f.exists ? std::optional<QString>(f.title.value_or(QString()))
                               : std::nullopt);
    return out;
}

std::optional<Pid> X11WindowSystem::pidOf(WindowId window) {
    if (const ClientFacts* known = snapshotFacts(window))
        return known->pid;
    // A frame or decoration belongs to the window manager's process; ask its client.
    xcb_window_t w = clientWindowOf(window).value_or(window);
    auto f = reader_.readOne(w, ClientReader::Identity);
    return f ? f->pid : std::nullopt;
}

std::optional<QString> X11WindowSystem::windowClass(WindowId window) {
    auto f = reader_.readOne(window, ClientReader::Identity);
    if (!f || !f->exists || f->wmClass.className.isEmpty())
        return std::nullopt;
    return f->wmClass.className;
}

std::optional<WindowId> X11WindowSystem::activeWindow() {
    // A valid listing answers at once; taking a listing only for this would read
    // every window on the desktop, and every panel's opening asks (for the screen
    // it opens on).
    conn_.readAhead(); // what already arrived may make the kept one stale
    if (const Snapshot* snap = snapshot_ ? &*snapshot_ : nullptr) {
        if (snap->active == XCB_NONE)
            return std::nullopt;
        for (const ClientFacts& f : snap->facts)
            if (f.window == snap->active)
                return snap->active; // listed, so managed
    }
    auto a = reader_.cardinalProperty(conn_.root(), Atom::NET_ACTIVE_WINDOW);
    if (!a || *a == XCB_NONE || !reader_.hasWmState(*a))
        return std::nullopt;
    return *a;
}

std::optional<std::uint32_t> X11WindowSystem::currentDesktop() {
    auto v = readProperty(requestProperty(
        conn_.raw(), conn_.root(), conn_.atom(Atom::NET_CURRENT_DESKTOP), XCB_ATOM_CARDINAL, 1));
    if (!v || v->cardinals().empty())
        return std::nullopt;
    return v->cardinals().front();
}

QImage X11WindowSystem::icon(WindowId window, int preferredSize) {
    xcb_window_t w = clientWindowOf(window).value_or(window);
    xcb_connection_t* c = conn_.raw();
    auto v = readProperty(
        requestProperty(c, w, conn_.atom(Atom::NET_WM_ICON), XCB_ATOM_CARDINAL, maxIconLongs));
    if (!v)
        return {};
    return pickIcon(v->cardinals(), preferredSize);
}

} // namespace kelo::platform::x11
