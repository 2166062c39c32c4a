// The walk from a window up to the root's child that holds it, against a real
// server and window manager: it ends at the window manager's frame, takes a
// client's own sub-windows along, and answers nothing for the root or a window
// that has gone.

#include "X11Fixture.h"

#include "platform/x11/X11WindowTree.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>

#include <vector>

using namespace kelo;
using namespace kelo::platform::x11;

namespace {

class X11WindowTreeE2E : public kelo::test::X11ConnectionFixture {
protected:
    // A mapped 50 x 40 window of this connection's inside `parent`.
    xcb_window_t child(xcb_window_t parent, bool overrideRedirect = false) {
        const xcb_window_t w = xcb_generate_id(conn);
        const std::uint32_t values[] = {overrideRedirect ? 1u : 0u};
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, w, parent, 10, 10, 50, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(conn, w);
        sync(conn);
        return w;
    }
};

} // namespace

TEST_F(X11WindowTreeE2E, TheWalkUpEndsAtTheRootsChildThatHoldsTheWindow) {
    auto client = openClient({});
    ASSERT_TRUE(client);
    const auto frame = desktop->probe().frameWindowOf(client->window());
    ASSERT_TRUE(frame) << "the window manager framed no window";
    ASSERT_NE(*frame, client->window());
    const xcb_window_t inner = child(client->window());
    const xcb_window_t unframed = child(root, /*overrideRedirect=*/true);
    const xcb_window_t gone = child(root, /*overrideRedirect=*/true);
    xcb_destroy_window(conn, gone);
    sync(conn);

    struct Case {
        const char* what;
        xcb_window_t window;
        xcb_window_t first;  // the window itself, or none for an empty walk
        xcb_window_t second; // the next one up (none where the walk is shorter)
        std::optional<xcb_window_t> top;
    };
    const Case cases[] = {
        {"a framed client", client->window(), client->window(), XCB_NONE, *frame},
        {"a client's own sub-window", inner, inner, client->window(), *frame},
        {"a window straight under the root", unframed, unframed, XCB_NONE, unframed},
        {"the root", root, XCB_NONE, XCB_NONE, std::nullopt},
        {"a window that has gone", gone, XCB_NONE, XCB_NONE, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<xcb_window_t> path = windowsUpToRoot(conn, root, c.window);
        EXPECT_EQ(topLevelOf(conn, root, c.window), c.top);
        if (!c.top) {
            EXPECT_TRUE(path.empty());
            continue;
        }
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), c.first);
        EXPECT_EQ(path.back(), *c.top);
        if (c.second != XCB_NONE) {
            ASSERT_GE(path.size(), 2u);
            EXPECT_EQ(path[1], c.second);
        }
        // Each window's parent is the next one up, and the last one's the root.
        for (std::size_t i = 0; i < path.size(); ++i) {
            const QueryTree tree(conn, path[i]);
            ASSERT_TRUE(tree);
            EXPECT_EQ(tree->parent, i + 1 < path.size() ? path[i + 1] : root) << "at " << i;
        }
    }
}
