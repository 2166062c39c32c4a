// The window tree: from a window up to the root's child that holds it, and from a
// point on the screen or a window manager's frame down to the client window it holds.
#include "platform/x11/X11WindowTree.h"

#include "platform/x11/X11WindowSystem.h"
#include "platform/x11/XcbReply.h"

#include <cmath>
#include <deque>

namespace kelo::platform::x11 {

namespace {
// Deeper than any real window tree; a hostile or broken tree stops here.
constexpr int maxTreeDepth = 64;
// Windows looked at when searching a frame's subtree for its client.
constexpr int maxSubtreeWindows = 256;
} // namespace

std::vector<xcb_window_t> windowsUpToRoot(xcb_connection_t* c, xcb_window_t root,
                                          xcb_window_t window) {
    std::vector<xcb_window_t> path{window};
    for (int depth = 0; depth < maxTreeDepth; ++depth) {
        const QueryTree tree(c, path.back());
        if (!tree || tree->parent == XCB_NONE)
            return {};
        if (tree->parent == root)
            return path;
        path.push_back(tree->parent);
    }
    return {};
}

std::optional<xcb_window_t> topLevelOf(xcb_connection_t* c, xcb_window_t root,
                                       xcb_window_t window) {
    const std::vector<xcb_window_t> path = windowsUpToRoot(c, root, window);
    if (path.empty())
        return std::nullopt;
    return path.back();
}

bool X11WindowSystem::exists(xcb_window_t window) {
    return bool(GetWindowAttributes(conn_.raw(), window));
}

std::optional<WindowId> X11WindowSystem::deepestWindowAt(Point p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > 32767 ||
        std::abs(p.y) > 32767)
        return std::nullopt;
    auto x = std::int16_t(std::floor(p.x)), y = std::int16_t(std::floor(p.y));
    xcb_connection_t* c = conn_.raw();
    xcb_window_t current = conn_.root();
    for (int depth = 0; depth < maxTreeDepth; ++depth) {
        const TranslateCoordinates r(c, conn_.root(), current, x, y);
        if (!r || r->child == XCB_NONE)
            break;
        current = r->child;
    }
    if (current == conn_.root())
        return std::nullopt; // the desktop background
    return current;
}

std::optional<WindowId> X11WindowSystem::parentOf(WindowId window) {
    if (window == conn_.root())
        return std::nullopt;
    const QueryTree r(conn_.raw(), window);
    if (!r || r->parent == XCB_NONE)
        return std::nullopt;
    return r->parent;
}

bool X11WindowSystem::isClientWindow(WindowId window) {
    return reader_.hasWmState(window);
}

std::optional<xcb_window_t> X11WindowSystem::topLevelOf(xcb_window_t window) {
    return x11::topLevelOf(conn_.raw(), conn_.root(), window);
}

std::optional<xcb_window_t> X11WindowSystem::searchSubtree(xcb_window_t window) {
    xcb_connection_t* c = conn_.raw();
    std::deque<std::pair<xcb_window_t, int>> queue{{window, 0}};
    int seen = 0;
    while (!queue.empty() && seen < maxSubtreeWindows) {
        auto [w, depth] = queue.front();
        queue.pop_front();
        ++seen;
        if (reader_.hasWmState(w))
            return w;
        if (depth >= 4)
            continue;
        const QueryTree r(c, w);
        if (!r)
            continue;
        const xcb_window_t* kids = xcb_query_tree_children(r.get());
        int n = xcb_query_tree_children_length(r.get());
        for (int i = n - 1; i >= 0; --i) // topmost first
            queue.emplace_back(kids[i], depth + 1);
    }
    return std::nullopt;
}

std::optional<WindowId> X11WindowSystem::clientWindowOf(WindowId window) {
    if (window == conn_.root() || !exists(window))
        return std::nullopt;
    if (auto known = clientOfWatched(window))
        return *known;
    // The window itself or one of its ancestors (a client's own sub-window).
    xcb_window_t current = window;
    for (int depth = 0; depth < maxTreeDepth && current != conn_.root(); ++depth) {
        if (reader_.hasWmState(current))
            return current;
        auto parent = parentOf(current);
        if (!parent)
            break;
        current = *parent;
    }
    // A frame or a title bar: the client sits somewhere in the frame's subtree.
    if (auto top = topLevelOf(window))
        return searchSubtree(*top);
    return std::nullopt;
}

} // namespace kelo::platform::x11
