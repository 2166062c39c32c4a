// Whether the window manager takes a Super + left-button press on a window's frame
// itself, told by the passive grabs on that frame: another client's grab stands in
// for the window manager's where the test needs one of a given kind, and real
// window managers show what they hold.

#include "X11Fixture.h"

#include <xcb/xcb.h>

using namespace kelo;
using namespace kelo::e2e;
using namespace kelo::test;

namespace {

// Another client of the display, holding left-button grabs as a window manager does.
struct ButtonGrabber {
    xcb_connection_t* c;
    std::vector<std::pair<xcb_window_t, std::uint16_t>> held;
    explicit ButtonGrabber(const QString& display)
        : c(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {}
    // Lets go and waits for the server to have done so: a disconnect alone is handled
    // whenever the server gets to it, maybe after the next probe.
    ~ButtonGrabber() {
        for (const auto& [window, mods] : held)
            xcb_ungrab_button(c, 1, window, mods);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
    }
    // True when the server accepted the grab.
    bool grab(xcb_window_t window, std::uint16_t mods) {
        auto* error =
            xcb_request_check(c, xcb_grab_button_checked(c, 0, window, XCB_EVENT_MASK_BUTTON_PRESS,
                                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                         XCB_NONE, XCB_NONE, 1, mods));
        std::free(error);
        if (!error)
            held.emplace_back(window, mods);
        return error == nullptr;
    }
    // The innermost window under a root point, inside `top`.
    xcb_window_t innermostAt(xcb_window_t top, int x, int y) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_window_t w = top;
        for (int depth = 0; depth < 16; ++depth) {
            auto* r = xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, root, w, std::int16_t(x), std::int16_t(y)),
                nullptr);
            const xcb_window_t child = r ? r->child : XCB_NONE;
            std::free(r);
            if (child == XCB_NONE)
                break;
            w = child;
        }
        return w;
    }
};

class X11SuperPressProbeE2E : public X11Fixture {
protected:
    struct Framed {
        std::unique_ptr<TestClient> client;
        xcb_window_t frame = XCB_NONE;
        Point titleBar; // the middle of its title bar, in root coordinates
    };
    Framed framedClient() {
        Framed f;
        f.client = openClient({});
        if (!f.client)
            return f;
        const auto outer = desktop->probe().frameOf(f.client->window());
        const auto extents = desktop->probe().frameExtents(f.client->window());
        const auto frame = desktop->probe().frameWindowOf(f.client->window());
        if (!outer || !extents || extents->top <= 0 || !frame || *frame == f.client->window())
            return {};
        f.frame = *frame;
        f.titleBar = {outer->x + outer->width / 2.0, outer->y + extents->top / 2.0};
        return f;
    }
    bool takesSuperPress(const Framed& f) {
        return platform->keyGrabs().windowManagerTakesSuperPress(f.client->window(), f.titleBar);
    }
};

} // namespace

// On the test desktop's openbox (Alt+drag on the frame, nothing with Super), with one
// more grab by another client.
TEST_F(X11SuperPressProbeE2E, OnlyASuperGrabOnTheFrameOrTheTitleBarCounts) {
    enum class Where { frame, titleBar, client };
    struct Case {
        const char* name;
        Where where;
        std::uint16_t mods;
        bool takes;
    } cases[] = {
        {"Super on the frame", Where::frame, XCB_MOD_MASK_4, true},
        {"Super with Num Lock on", Where::frame, XCB_MOD_MASK_4 | XCB_MOD_MASK_2, true},
        {"Super with Caps Lock on", Where::frame, XCB_MOD_MASK_4 | XCB_MOD_MASK_LOCK, true},
        {"Super on the title bar", Where::titleBar, XCB_MOD_MASK_4, true},
        // (On the title bar: openbox's own Alt grab on the frame would refuse it there.)
        {"any modifier (a click-to-focus grab)", Where::titleBar, XCB_MOD_MASK_ANY, false},
        {"Super+Shift", Where::frame, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT, false},
        {"Super on the client (the application's own)", Where::client, XCB_MOD_MASK_4, false},
    };
    Framed f = framedClient();
    ASSERT_TRUE(f.client && f.frame != XCB_NONE);
    // openbox's own grab there is of Alt and the left button.
    EXPECT_FALSE(takesSuperPress(f)) << "openbox's own grabs";
    for (const Case& c : cases) {
        ButtonGrabber other(desktop->display());
        xcb_window_t on = f.frame;
        if (c.where == Where::titleBar)
            on = other.innermostAt(f.frame, int(f.titleBar.x), int(f.titleBar.y));
        else if (c.where == Where::client)
            on = f.client->window();
        ASSERT_NE(on, XCB_NONE) << c.name;
        if (c.where == Where::titleBar) {
            ASSERT_NE(on, f.frame) << "the title bar is a window of its own";
        }
        ASSERT_TRUE(other.grab(on, c.mods)) << c.name;
        EXPECT_EQ(takesSuperPress(f), c.takes) << c.name;
    }
    // Each grab went with its holder, and the probes left none of Kelo's behind:
    // another client takes every Super variant on the frame.
    EXPECT_FALSE(takesSuperPress(f));
    ButtonGrabber later(desktop->display());
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    for (std::uint16_t lock : locks)
        EXPECT_TRUE(later.grab(f.frame, std::uint16_t(XCB_MOD_MASK_4 | lock))) << lock;
}

// Real window managers: openbox set to move windows on Super+drag takes the press;
// fluxbox grabs the button on its frames under every modifier and moves nothing on a
// Super+drag of the title bar: that grab says nothing.
struct RealWindowManager {
    const char* name;
    DesktopOptions options;
    bool takes;
};
void PrintTo(const RealWindowManager& m, std::ostream* os) {
    *os << m.name;
}

class X11SuperPressProbeOfWindowManager : public X11SuperPressProbeE2E,
                                          public ::testing::WithParamInterface<RealWindowManager> {
protected:
    DesktopOptions desktopOptions() const override { return GetParam().options; }
};

TEST_P(X11SuperPressProbeOfWindowManager, TellsWhetherItTakesTheSuperPress) {
    Framed f = framedClient();
    ASSERT_TRUE(f.client && f.frame != XCB_NONE);
    EXPECT_EQ(takesSuperPress(f), GetParam().takes);
}

DesktopOptions fluxboxDesktop() {
    DesktopOptions o;
    o.windowManager = WindowManager::fluxbox;
    return o;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11SuperPressProbeOfWindowManager,
                         ::testing::Values(RealWindowManager{"SuperMovingOpenbox",
                                                             DesktopOptions::superMovingOpenbox(),
                                                             true},
                                           RealWindowManager{"StockOpenbox",
                                                             [] {
                                                                 DesktopOptions o;
                                                                 o.stockKeyBindings = true;
                                                                 return o;
                                                             }(),
                                                             false},
                                           RealWindowManager{"Fluxbox", fluxboxDesktop(), false}),
                         [](const ::testing::TestParamInfo<RealWindowManager>& info) {
                             return std::string(info.param.name);
                         });
