/*
 * Runs the X11 window-system and applications adapters against a live desktop of openbox and test
 * clients. Each test opens clients through the fixture, then acts through windows() or
 * platform->applications(). It checks the outcome against what the desktop probe reads straight
 * from the server, or against wmFrame, the outer frame the window manager gave. Most checks wait
 * with waitUntil, because the window manager answers requests asynchronously. The helpers build
 * client options and compute where a client with its own shadow margins has to sit so that its
 * visible edges land on a requested rectangle.
 */
#include "X11Fixture.h"

#include <algorithm>

using namespace kelo;
using namespace kelo::e2e;
using namespace kelo::test;
using platform::RawWindowEntry;

using X11WindowSystemE2E = X11Fixture;

namespace {
ClientOptions client(const QString& title, int x, int y, int w = 400, int h = 300) {
    ClientOptions o;
    o.title = title;
    o.position = {{x, y}};
    o.width = w;
    o.height = h;
    return o;
}
// The client rectangle that puts a client's visible edges (inside its own
// `shadow`) on `visible`, in a frame with the window manager's extents `wm`.
XRect shadowedClient(XRect visible, Extents shadow, Extents wm) {
    return {visible.x - shadow.left + wm.left, visible.y - shadow.top + wm.top,
            visible.width + shadow.left + shadow.right - wm.left - wm.right,
            visible.height + shadow.top + shadow.bottom - wm.top - wm.bottom};
}
} // namespace

TEST_F(X11WindowSystemE2E, ListsWindowsFrontToBackWithTheirOuterFrames) {
    auto a = openClient(client("Alpha", 50, 60));
    ClientOptions bo = client(QString::fromUtf8("Bêta ✓"), 300, 200, 500, 350);
    // With no _NET_WM_PID, the pid has to come from X-Resource. wmClass gives the owner name in
    // place of the default KeloTestClient.
    bo.pid = 0; // no _NET_WM_PID: the pid comes from X-Resource
    bo.wmClass = "OtherApp";
    auto b = openClient(bo);
    ClientOptions util = client("Palette", 900, 100, 200, 200);
    util.type = "utility";
    auto u = openClient(util);
    ClientOptions dock = client("Dock", 0, 1040, 1920, 40);
    dock.type = "dock";
    auto d = openClient(dock);
    ASSERT_TRUE(a && b && u && d);
    ASSERT_TRUE(activate(a->window()));

    auto list = windows().windowList();
    ASSERT_TRUE(list);
    std::vector<platform::WindowId> order;
    for (const RawWindowEntry& e : *list)
        order.push_back(*e.number);
    // a was raised last, so it is in front; the dock is never listed.
    std::vector<platform::WindowId> expected{a->window(), u->window(), b->window()};
    EXPECT_EQ(order, expected);

    for (const RawWindowEntry& e : *list) {
        auto frame = wmFrame(*e.number);
        ASSERT_TRUE(frame && e.bounds);
        // Every entry's bounds are the window manager's outer frame, not the client rectangle.
        EXPECT_EQ(*e.bounds, *frame) << "window " << *e.number;
    }
    auto entry = [&](platform::WindowId w) {
        return *std::find_if(list->begin(), list->end(),
                             [&](const RawWindowEntry& e) { return e.number == w; });
    };
    EXPECT_EQ(entry(a->window()).name, "Alpha");
    EXPECT_EQ(entry(a->window()).ownerPid, a->pid());
    EXPECT_EQ(entry(a->window()).ownerName, "KeloTestClient");
    EXPECT_EQ(entry(a->window()).layer, 0);
    EXPECT_EQ(entry(b->window()).name, QString::fromUtf8("Bêta ✓"));
    EXPECT_EQ(entry(b->window()).ownerPid, b->pid());
    EXPECT_EQ(entry(b->window()).ownerName, "OtherApp");
    // A utility window is listed in a layer other than 0, which normal windows use.
    EXPECT_NE(entry(u->window()).layer, 0);
    // A 400x300 client at 50,60 gets a frame 2 wider and 25 taller, at the position that was
    // asked.
    EXPECT_EQ(*entry(a->window()).bounds, (Rect{50, 60, 402, 325}));
}

// The window manager's answer to a request it leaves as it is (a fixed-size
// window asked for a larger size at the corner where it already is): no
// configure comes, yet the round trip behind the request says it has answered.
// And after leaving full screen, the frame it restores is no answer to the move.
TEST_F(X11WindowSystemE2E, TheAnswerToARequestIsKnownAlsoWhenNothingChanges) {
    ClientOptions fixed = client("Fixed", 300, 200, 189, 120);
    fixed.fixedSize = true;
    auto a = openClient(fixed);
    ASSERT_TRUE(a);
    const Rect frame = *windows().frame(a->window());
    // A fixed-size window asked for a larger size at its current corner gets no configure back.
    // The answer must still say answered, with the frame unchanged.
    ASSERT_TRUE(windows().requestFrame(a->window(), {frame.x, frame.y, 900, 700}));
    auto answer = windows().awaitFrameAnswer(a->window(), std::chrono::seconds(5));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->answered);
    EXPECT_EQ(answer->frame, frame);

    auto b = openClient(client("Player", 300, 200, 500, 400));
    ASSERT_TRUE(b);
    for (const char* state : {"add,fullscreen", "add,maximized_vert,maximized_horz"}) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(
            desktop->run("wmctrl", {"-i", "-r", QString::number(b->window()), "-b", state}).ok());
        // Waits until the window manager has applied the state, shown by the frame spanning 1920
        // pixels.
        ASSERT_TRUE(waitUntil([&] { return wmFrame(b->window())->width == 1920; }));
        const Rect target{964, 8, 948, 1064};
        ASSERT_TRUE(windows().requestFrame(b->window(), target));
        auto moved = windows().awaitFrameAnswer(b->window(), std::chrono::seconds(5));
        ASSERT_TRUE(moved);
        EXPECT_TRUE(moved->answered);
        // The answer has to be the requested target, not the frame the window manager restores
        // when it leaves the state.
        EXPECT_EQ(moved->frame, target);
    }
}

TEST_F(X11WindowSystemE2E, HiddenAndUnmappedWindowsAreNotListed) {
    auto a = openClient(client("Shown", 50, 60));
    auto b = openClient(client("Minimized", 500, 60));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(desktop->xdotool({"windowminimize", "--sync", QString::number(b->window())}));
    auto listed = [&](platform::WindowId w) {
        auto list = windows().windowList();
        return list && std::any_of(list->begin(), list->end(),
                                   [&](const RawWindowEntry& e) { return e.number == w; });
    };
    // Minimizing reaches the window list only once the window manager has acted, so the test
    // polls.
    EXPECT_TRUE(waitUntil([&] { return !listed(b->window()); }));
    EXPECT_TRUE(listed(a->window()));
}

TEST_F(X11WindowSystemE2E, RequestFrameLandsTheExactOuterFrame) {
    auto a = openClient(client("Mover", 100, 100));
    ASSERT_TRUE(a);
    Rect target{300, 200, 640, 480};
    ASSERT_TRUE(windows().requestFrame(a->window(), target));
    auto after = windows().awaitFrameAnswer(a->window(), std::chrono::seconds(2));
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->answered);
    EXPECT_TRUE(waitUntil([&] { return wmFrame(a->window()) == target; }))
        << "frame is " << wmFrame(a->window())->x << "," << wmFrame(a->window())->y << " "
        << wmFrame(a->window())->width << "x" << wmFrame(a->window())->height;
    EXPECT_EQ(after->frame, target);

    // A maximized window first loses its maximized state, then moves.
    ASSERT_TRUE(desktop
                    ->run("wmctrl", {"-i", "-r", QString::number(a->window()), "-b",
                                     "add,maximized_vert,maximized_horz"})
                    .ok());
    // Two _NET_WM_STATE atoms mean both maximized states are set before the move is asked for.
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().netWmState(a->window()).size() >= 2; }));
    Rect second{10, 20, 700, 500};
    ASSERT_TRUE(windows().requestFrame(a->window(), second));
    EXPECT_TRUE(waitUntil([&] { return wmFrame(a->window()) == second; }))
        << ::testing::PrintToString(*wmFrame(a->window())) << " extents "
        << desktop->probe().frameExtents(a->window())->top << " states "
        << desktop->probe().netWmState(a->window()).size();

    // Fractions are rounded once, at the edges.
    ASSERT_TRUE(windows().requestFrame(a->window(), {100.4, 100.6, 500.2, 400.3}));
    // Only the edges are rounded: left 100.4 becomes 100, top 100.6 becomes 101, right 600.6
    // becomes 601 and bottom 500.9 becomes 501. That gives a width of 501 and a height of 400.
    EXPECT_TRUE(waitUntil([&] { return wmFrame(a->window()) == Rect{100, 101, 501, 400}; }));
    // A NaN coordinate is refused outright, and requestFrame returns false.
    EXPECT_FALSE(windows().requestFrame(a->window(), {std::nan(""), 0, 100, 100}));
}

// The extents may change after a request was computed (openbox restores the
// borders of a window that was maximized some time after its state is gone):
// the client is sized again with the extents that hold. Here the client's
// shadow changes before any answer of the window manager is read.
TEST_F(X11WindowSystemE2E, AFrameLandsWhereAskedWhenTheExtentsChangeDuringTheMove) {
    auto a = openClient(client("Reshadowed", 100, 100, 420, 320));
    ASSERT_TRUE(a);
    Rect visible{200, 150, 500, 400};
    ASSERT_TRUE(windows().requestFrame(a->window(), visible));
    // The shadow is set after the request was made, so the move has to be redone with the extents
    // that now hold.
    ASSERT_TRUE(desktop
                    ->run("xprop", {"-id", QString::number(a->window()), "-f", "_GTK_FRAME_EXTENTS",
                                    "32c", "-set", "_GTK_FRAME_EXTENTS", "10, 10, 8, 12"})
                    .ok());
    // Reads the window manager's extents as they are now, with zero extents if the probe has none.
    auto extents = desktop->probe().frameExtents(a->window()).value_or(Extents{});
    const XRect expectedClient = shadowedClient({200, 150, 500, 400}, {10, 10, 8, 12}, extents);
    EXPECT_TRUE(
        waitUntil([&] { return desktop->probe().clientRect(a->window()) == expectedClient; }));
    EXPECT_TRUE(waitUntil([&] { return windows().frame(a->window()) == visible; }))
        << ::testing::PrintToString(windows().frame(a->window()));
}

TEST_F(X11WindowSystemE2E, ClientSideShadowsLandTheVisibleEdgesWhereAsked) {
    ClientOptions o = client("Shadowed", 100, 100, 420, 320);
    o.gtkExtents = Extents{10, 10, 8, 12};
    auto a = openClient(o);
    ASSERT_TRUE(a);
    Rect visible{200, 150, 500, 400};
    ASSERT_TRUE(windows().requestFrame(a->window(), visible));
    auto extents = desktop->probe().frameExtents(a->window()).value_or(Extents{});
    // The client's own rectangle holds the shadow margins outside the visible edges.
    const XRect expectedClient = shadowedClient({200, 150, 500, 400}, {10, 10, 8, 12}, extents);
    EXPECT_TRUE(
        waitUntil([&] { return desktop->probe().clientRect(a->window()) == expectedClient; }));
    EXPECT_EQ(windows().frame(a->window()), visible);
    auto e = windows().frameExtents(a->window());
    // The reported extents are the window manager's minus the client's shadow: 10 on the left and
    // 8 on the top.
    EXPECT_EQ(e.left, extents.left - 10);
    EXPECT_EQ(e.top, extents.top - 8);
}

TEST_F(X11WindowSystemE2E, HitTestFindsTheClientFromTitleBarAndClientArea) {
    auto a = openClient(client("Target", 200, 200));
    ASSERT_TRUE(a);
    auto frame = wmFrame(a->window());
    ASSERT_TRUE(frame);
    auto& ws = windows();

    // 60 pixels in and 8 down from the frame's corner lands on title-bar decoration. That is a
    // window other than the client, yet it maps back to the client and its pid.
    auto onTitle = ws.deepestWindowAt({frame->x + 60, frame->y + 8});
    ASSERT_TRUE(onTitle);
    EXPECT_NE(*onTitle, a->window());
    EXPECT_FALSE(ws.isClientWindow(*onTitle));
    EXPECT_EQ(ws.clientWindowOf(*onTitle), a->window());
    EXPECT_EQ(ws.pidOf(*onTitle), a->pid());

    auto inside = ws.deepestWindowAt({frame->midX(), frame->midY()});
    ASSERT_TRUE(inside);
    EXPECT_EQ(ws.clientWindowOf(*inside), a->window());
    EXPECT_TRUE(ws.isClientWindow(a->window()));
    // A client's parent is its frame window.
    EXPECT_EQ(ws.parentOf(a->window()), desktop->probe().frameWindowOf(a->window()));

    // The bare desktop, the root's parent and a NaN point all answer nothing.
    EXPECT_FALSE(ws.deepestWindowAt({1800, 1000})); // the bare desktop
    EXPECT_FALSE(ws.parentOf(desktop->probe().root()));
    EXPECT_FALSE(ws.deepestWindowAt({std::nan(""), 5}));
}

TEST_F(X11WindowSystemE2E, AVanishedWindowAnswersNoneAndNothingBreaks) {
    auto a = openClient(client("Doomed", 100, 100));
    auto b = openClient(client("Survivor", 600, 100));
    ASSERT_TRUE(a && b);
    auto list = windows().windowList();
    ASSERT_TRUE(list && list->size() == 2);
    QSignalSpy closed(&windows(), &platform::WindowSystem::windowClosed);
    platform::WindowId gone = a->window();
    a->kill();
    ASSERT_TRUE(waitUntil([&] { return !desktop->probe().exists(gone); }));

    auto& ws = windows();
    // Once the window has gone, every query answers false, empty or a null icon instead of
    // failing.
    EXPECT_FALSE(ws.requestFrame(gone, {0, 0, 300, 300}));
    EXPECT_FALSE(ws.frame(gone));
    EXPECT_FALSE(ws.title(gone));
    EXPECT_FALSE(ws.pidOf(gone));
    EXPECT_FALSE(ws.awaitFrameAnswer(gone, std::chrono::milliseconds(50)));
    EXPECT_FALSE(ws.raise(gone));
    EXPECT_FALSE(ws.clientWindowOf(gone));
    EXPECT_FALSE(ws.isClientWindow(gone));
    EXPECT_TRUE(ws.icon(gone, 32).isNull());
    EXPECT_TRUE(waitUntil([&] { return closed.count() >= 1; }));
    // windowClosed fires exactly once, carrying the gone window's id.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.first().first().value<platform::WindowId>(), gone);
    // The connection is still good.
    EXPECT_EQ(ws.title(b->window()), "Survivor");
    EXPECT_TRUE(ws.requestFrame(b->window(), {10, 10, 300, 200}));
    EXPECT_TRUE(waitUntil([&] { return wmFrame(b->window()) == Rect{10, 10, 300, 200}; }));
}

TEST_F(X11WindowSystemE2E, RaiseActivatesAndSignalsFollowTheActiveWindow) {
    auto a = openClient(client("First", 100, 100));
    auto b = openClient(client("Second", 600, 100));
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(activate(b->window()));
    auto& ws = windows();
    EXPECT_TRUE(waitUntil([&] { return ws.activeWindow() == b->window(); }));
    QSignalSpy active(&ws, &platform::WindowSystem::activeWindowChanged);
    QSignalSpy moved(&ws, &platform::WindowSystem::frameChanged);
    ASSERT_TRUE(ws.raise(a->window()));
    EXPECT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == a->window(); }));
    EXPECT_TRUE(waitUntil([&] {
        return !active.isEmpty() &&
               active.last().first().value<platform::WindowId>() == a->window();
    }));

    ASSERT_TRUE(desktop->xdotool({"windowmove", QString::number(b->window()), "700", "300"}));
    EXPECT_TRUE(waitUntil([&] {
        // Passes once any frameChanged emission for b carries the same rectangle as b's actual
        // frame.
        for (const auto& args : moved)
            if (args.first().value<platform::WindowId>() == b->window() &&
                args.at(1).value<Rect>() == wmFrame(b->window()))
                return true;
        return false;
    }));
    EXPECT_EQ(ws.windowsOfProcess(a->pid()), std::vector<platform::WindowId>{a->window()});
    // A pid with no windows gives an empty list.
    EXPECT_TRUE(ws.windowsOfProcess(999999).empty());
}

TEST_F(X11WindowSystemE2E, ApplicationsAreActivatedOncePerChangeOfApp) {
    QSignalSpy active(&windows(), &platform::WindowSystem::activeWindowChanged);
    // Each change is seen here before the next one is made.
    auto switchTo = [&](platform::WindowId w) {
        // Every switch waits for its activeWindowChanged, so the switches are seen one at a time.
        return activate(w) && waitUntil([&] {
                   return !active.isEmpty() &&
                          active.last().first().value<platform::WindowId>() == w;
               });
    };
    auto a1 = openClient(client("A one", 100, 100));
    ASSERT_TRUE(a1);
    ClientOptions same = client("A two", 600, 100);
    // a1 and a2 share a pid, so X reports them as one application.
    same.pid = a1->pid(); // the same application, as far as X tells
    auto a2 = openClient(same);
    auto b = openClient(client("B", 100, 600));
    ASSERT_TRUE(a2 && b);
    ASSERT_TRUE(switchTo(b->window()));
    auto& apps = platform->applications();
    QSignalSpy activated(&apps, &platform::Applications::activated);

    ASSERT_TRUE(switchTo(a1->window()));
    ASSERT_TRUE(switchTo(a2->window())); // same app: no second signal
    ASSERT_TRUE(switchTo(b->window()));
    EXPECT_TRUE(waitUntil([&] { return activated.count() >= 2; }));
    // Keeps the event loop running a little longer, so that an extra activation signal arriving
    // late would still be counted.
    pumpFor(std::chrono::milliseconds(200));
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(0).first().value<platform::RunningApp>().pid, a1->pid());
    EXPECT_EQ(activated.at(1).first().value<platform::RunningApp>().pid, b->pid());

    auto running = apps.runningApps();
    EXPECT_EQ(running.size(), 2u);
    auto appA = apps.app(a1->pid());
    ASSERT_TRUE(appA);
    EXPECT_EQ(appA->name, "KeloTestClient");
    EXPECT_EQ(appA->bundleId, "KeloTestClient");
    EXPECT_TRUE(appA->isRegular);
    EXPECT_TRUE(apps.activate(a1->pid()));
    EXPECT_TRUE(waitUntil([&] {
        auto w = desktop->probe().activeWindow();
        return w == a1->window() || w == a2->window();
    }));
    EXPECT_FALSE(apps.activate(999999));
    EXPECT_FALSE(apps.launch("no-such-application"));
}

TEST_F(X11WindowSystemE2E, PermissionsOfThisDesktop) {
    EXPECT_TRUE(platform->permissions().accessibilityTrusted());
    EXPECT_TRUE(platform->permissions().screenCaptureAllowed());
    // With WAYLAND_DISPLAY set in the environment, accessibility is reported as not trusted.
    ScopedEnv wayland({{"WAYLAND_DISPLAY", QStringLiteral("wayland-0")}});
    EXPECT_FALSE(platform->permissions().accessibilityTrusted());
}

TEST_F(X11WindowSystemE2E, HostilePropertiesAreBoundedAndOwnWindowsAreKelo) {
    ClientOptions mine = client("Our panel", 100, 100);
    mine.pid = ::getpid(); // as if this process had made it
    auto own = openClient(mine);
    auto other = openClient(client("Other", 600, 100));
    ASSERT_TRUE(own && other);
    // The properties are written through the probe's connection onto the other client's window.
    // The flush sends them without waiting for a reply.
    xcb_connection_t* c = desktop->probe().connection();
    auto set = [&](const char* name, xcb_atom_t type, int format, const void* data, int n) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, other->window(), desktop->probe().atom(name),
                            type, format, n, data);
        xcb_flush(c);
    };
    // An icon with two sizes.
    std::vector<std::uint32_t> icons{16, 16};
    icons.insert(icons.end(), 256, 0xFFFF0000);
    icons.insert(icons.end(), {32, 32});
    icons.insert(icons.end(), 1024, 0xFF00FF00);
    set("_NET_WM_ICON", XCB_ATOM_CARDINAL, 32, icons.data(), int(icons.size()));
    auto& ws = windows();
    EXPECT_TRUE(waitUntil([&] { return !ws.icon(other->window(), 30).isNull(); }));
    QImage img = ws.icon(other->window(), 30);
    // Asking for size 30 gives the green 32x32 icon.
    EXPECT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(img.pixel(3, 3), 0xFF00FF00u);
    // A header claiming a million pixels, with ten behind it.
    std::vector<std::uint32_t> lying{1000, 1000};
    lying.insert(lying.end(), 10, 0xFFFFFFFF);
    set("_NET_WM_ICON", XCB_ATOM_CARDINAL, 32, lying.data(), int(lying.size()));
    // openbox answers a broken icon by putting its own default icon there, so
    // either answer is fine: never the lie.
    EXPECT_TRUE(waitUntil([&] {
        QImage i = ws.icon(other->window(), 32);
        return i.isNull() || i.width() == 48;
    }));
    EXPECT_NE(ws.icon(other->window(), 1000).width(), 1000);

    // A megabyte of broken UTF-8 as the title.
    QByteArray junk(1 << 20, '\xff');
    set("_NET_WM_NAME", desktop->probe().atom("UTF8_STRING"), 8, junk.constData(),
        int(junk.size()));
    EXPECT_TRUE(waitUntil([&] {
        auto t = ws.title(other->window());
        // The title is cut to 1024 characters, and its invalid bytes become replacement
        // characters.
        return t && t->size() == 1024 && t->at(0) == QChar::ReplacementCharacter;
    }));

    auto list = ws.windowList();
    ASSERT_TRUE(list);
    for (const RawWindowEntry& e : *list) {
        if (e.number == own->window()) {
            // A window whose pid is this process is listed as Kelo's, whatever its class.
            EXPECT_EQ(e.ownerName, "Kelo");
        }
        if (e.number == other->window()) {
            EXPECT_LE(e.name->size(), 1024);
        }
    }
}
