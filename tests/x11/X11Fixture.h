#pragma once

#include "DesktopTest.h"

#include "platform/x11/X11Platform.h"

#include <xcb/xcb.h>

#include <QSignalSpy>

#include <memory>
#include <ostream>

namespace kelo {
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
} // namespace kelo

namespace kelo::test {

// A private desktop with the real X11 platform connected to it in this process.
class X11Fixture : public e2e::DesktopTest {
protected:
    void SetUp() override {
        e2e::DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        e2e::ensureCoreApplication();
        env = std::make_unique<e2e::ScopedEnv>(e2e::inProcessEnv(*desktop));
        auto conn = platform::x11::XcbConnection::open();
        ASSERT_TRUE(conn) << "cannot connect to " << qPrintable(desktop->display());
        platform = std::make_unique<platform::x11::X11Platform>(
            std::move(conn), desktop->scratchDir() + "/Kelo.conf");
    }
    void TearDown() override {
        platform.reset();
        env.reset();
    }

    platform::WindowSystem& windows() { return platform->windows(); }

    static Rect toRect(const e2e::XRect& r) {
        return {double(r.x), double(r.y), double(r.width), double(r.height)};
    }
    // The window manager's frame of a client, as the server has it now.
    std::optional<Rect> wmFrame(e2e::WindowId w) {
        auto f = desktop->probe().frameOf(w);
        return f ? std::optional<Rect>(toRect(*f)) : std::nullopt;
    }
    bool activate(e2e::WindowId w) {
        return desktop->xdotool({"windowactivate", "--sync", QString::number(w)}) &&
               e2e::waitUntil([&] { return desktop->probe().activeWindow() == w; });
    }

    std::unique_ptr<e2e::ScopedEnv> env;
    std::unique_ptr<platform::x11::X11Platform> platform;
};

// The same, with an xcb connection of the test's own to the desktop, for asking the
// server directly what the adapters ask it.
class X11ConnectionFixture : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn = xcb_connect(desktop->display().toLocal8Bit().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(conn));
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    }
    void TearDown() override {
        if (conn)
            xcb_disconnect(conn);
        X11Fixture::TearDown();
    }

    xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_NONE;
};

} // namespace kelo::test
