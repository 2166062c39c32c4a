// The X11 input monitor on a real X server, driven by xdotool through XTEST.

#include "DesktopTest.h"

#include "platform/x11/X11InputMonitor.h"

#include <xcb/xcb.h>

#include <cstdlib>

#include <vector>

namespace kelo::e2e {
namespace {

using platform::KeyEvent;
using platform::Modifiers;
using platform::MouseEvent;
using platform::MouseEventType;
using platform::X11InputMonitor;
using EnvValues = std::map<QString, std::optional<QString>>;

// Runs the in-process X11InputMonitor against the private desktop and records every signal it
// emits in vectors. Tests can then assert on counts, order and fields after driving input with
// xdotool.
class InputMonitorE2E : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // If the base fixture skipped or failed, nothing more is set up and the members stay null.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The core application exists before the monitor is built, because the monitor is a
        // QObject whose signals are connected to lambdas here.
        ensureCoreApplication();
        // Applies the desktop's variables to this process, so the monitor connects to the private
        // display and not the outer session.
        env = std::make_unique<ScopedEnv>(inProcessEnv(*desktop));
        monitor = std::make_unique<X11InputMonitor>();
        QObject::connect(monitor.get(), &X11InputMonitor::keyDown,
                         [this](const KeyEvent& e) { downs.push_back(e); });
        QObject::connect(monitor.get(), &X11InputMonitor::keyUp,
                         [this](const KeyEvent& e) { ups.push_back(e); });
        QObject::connect(monitor.get(), &X11InputMonitor::mouseEvent,
                         [this](const MouseEvent& e) { mouse.push_back(e); });
        QObject::connect(monitor.get(), &X11InputMonitor::modifiersChanged,
                         [this](const Modifiers& m) { modifiers.push_back(m); });
    }
    void TearDown() override {
        // The monitor is destroyed first, while the private environment is still in place. The
        // environment is restored after it.
        monitor.reset();
        env.reset();
    }

    bool xdo(const QStringList& args) { return desktop->xdotool(args); }
    // Opens a client that logs keys and waits until it is active, so later keys reach it. A failed
    // wait is only an EXPECT, so the client is still returned.
    std::unique_ptr<TestClient> focusedClient() {
        ClientOptions o;
        o.logKeys = true;
        auto client = openClient(o);
        if (client) {
            EXPECT_TRUE(
                waitUntil([&] { return desktop->probe().activeWindow() == client->window(); }));
        }
        return client;
    }

    std::unique_ptr<ScopedEnv> env;
    std::unique_ptr<X11InputMonitor> monitor;
    // Filled by the keyDown, keyUp, mouseEvent and modifiersChanged signals, in arrival order.
    // Tests clear them between phases.
    std::vector<KeyEvent> downs, ups;
    std::vector<MouseEvent> mouse;
    std::vector<Modifiers> modifiers;
};

// The argument order follows the Modifiers fields: command, option, control, shift.
Modifiers mods(bool command, bool option, bool control, bool shift) {
    return {command, option, control, shift};
}

TEST_F(InputMonitorE2E, CtrlAltLeftIsOneKeyDownAndStillReachesTheFocusedClient) {
    auto client = focusedClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys));
    ASSERT_TRUE(monitor->isRunning());

    ASSERT_TRUE(xdo({"key", "ctrl+alt+Left"}));
    // The first key-up is Left's. The extra 100 ms lets the Control and Alt releases arrive too.
    ASSERT_TRUE(waitUntil([&] { return !ups.empty(); }));
    pumpFor(100ms);

    // Only Left is counted. Control and Alt show up only through modifiersChanged and in the
    // modifiers of the event.
    ASSERT_EQ(downs.size(), 1u) << "modifier keys are no key-downs";
    EXPECT_EQ(downs[0].keyCode, 123);
    // Alt is reported as option and Ctrl as control.
    EXPECT_EQ(downs[0].modifiers, mods(false, true, true, false));
    EXPECT_FALSE(downs[0].autoRepeat);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].keyCode, 123);
    ASSERT_FALSE(modifiers.empty());
    // Once every key is released, the last reported modifier state is empty.
    EXPECT_EQ(modifiers.back(), Modifiers{});

    // Listen-only: the client got the arrow with Control (4) and Mod1 (8) down.
    EXPECT_TRUE(waitUntil([&] {
        // filter matches substrings, so exactly one logged press must carry state=12.
        return client->keyLog().filter(QStringLiteral("state=12")).size() == 1;
    })) << client->keyLog().join(u'\n').toStdString();
}

TEST_F(InputMonitorE2E, KeysMapToPositionsModifiersAndText) {
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys));
    // Each row gives an xdotool key spec and the key code, modifiers and optional text expected
    // for its single key-down.
    struct Case {
        const char* keys;
        std::int64_t code;
        Modifiers modifiers;
        const char* text; // nullptr: not checked
    } cases[] = {
        {"ctrl+alt+shift+period", 47, mods(false, true, true, true), nullptr},
        {"ctrl+alt+shift+comma", 43, mods(false, true, true, true), nullptr},
        {"super+Return", 36, mods(true, false, false, false), nullptr},
        {"alt+space", 49, mods(false, true, false, false), " "},
        {"shift+a", 0, mods(false, false, false, true), "A"},
        {"u", 32, Modifiers{}, "u"},
        {"F5", 96, Modifiers{}, nullptr},
        {"KP_Enter", -1, Modifiers{}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The vectors are cleared per case, so downs[0] is this case's key and the wait sees only
        // this case's release.
        downs.clear();
        ups.clear();
        ASSERT_TRUE(xdo({"key", c.keys}));
        ASSERT_TRUE(waitUntil([&] { return !ups.empty(); }));
        // Exactly one down per case also shows that the modifiers in the chord produce no
        // key-downs.
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].keyCode, c.code);
        EXPECT_EQ(downs[0].modifiers, c.modifiers);
        if (c.text) {
            EXPECT_EQ(downs[0].text, QString::fromUtf8(c.text));
        }
    }
}

// Positions stay with the physical key; the text follows the new layout, which needs
// the keymap read again when the server announces the change.
TEST_F(InputMonitorE2E, ALayoutChangeKeepsPositionsAndChangesText) {
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys));
    ASSERT_TRUE(xdo({"key", "z"}));
    ASSERT_TRUE(waitUntil([&] { return !ups.empty(); }));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].keyCode, 6); // bottom row, first key
    EXPECT_EQ(downs[0].text, QStringLiteral("z"));

    // ok() requires setxkbmap to succeed. After the switch, the same xdotool "z" lands on a
    // different physical key, so the code changes while the text stays "z".
    ASSERT_TRUE(desktop->run(QStringLiteral("setxkbmap"), {"-layout", "de"}).ok());
    downs.clear();
    ups.clear();
    ASSERT_TRUE(xdo({"key", "z"})); // German z sits where the US y is
    ASSERT_TRUE(waitUntil([&] { return !ups.empty(); }));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].keyCode, 16);
    EXPECT_EQ(downs[0].text, QStringLiteral("z"));
}

TEST_F(InputMonitorE2E, AHeldKeyIsOnePressAndASecondPressIsARepeat) {
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys));
    ASSERT_TRUE(xdo({"keydown", "a"}));
    ASSERT_TRUE(waitUntil([&] { return !downs.empty(); }));
    // The server would generate repeats while the key is held this long. The checks below still
    // expect a single down with autoRepeat false.
    pumpFor(800ms); // past the server's auto-repeat delay
    ASSERT_TRUE(xdo({"keyup", "a"}));
    ASSERT_TRUE(waitUntil([&] { return !ups.empty(); }));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_FALSE(downs[0].autoRepeat);
    EXPECT_EQ(downs[0].keyCode, 0);
    EXPECT_EQ(downs[0].text, QStringLiteral("a"));

    downs.clear();
    ups.clear();
    // A second keydown without a keyup in between must arrive as a repeat. Its one keyup gives a
    // single up.
    ASSERT_TRUE(xdo({"keydown", "a"}));
    ASSERT_TRUE(xdo({"keydown", "a"}));
    ASSERT_TRUE(xdo({"keyup", "a"}));
    ASSERT_TRUE(waitUntil([&] { return !ups.empty(); }));
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_FALSE(downs[0].autoRepeat);
    EXPECT_TRUE(downs[1].autoRepeat);
    EXPECT_EQ(ups.size(), 1u);
}

TEST_F(InputMonitorE2E, ACommandDragGivesDownOneTickPerBatchAndUp) {
    auto client = focusedClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys | X11InputMonitor::Mouse));
    auto c = *client->clientRect();
    ASSERT_TRUE(xdo({"mousemove", QString::number(c.x + 50), QString::number(c.y + 50)}));
    // The test waits until the monitor reports command before pressing, so the button-down already
    // carries it.
    ASSERT_TRUE(xdo({"keydown", "super"}));
    ASSERT_TRUE(waitUntil([&] { return !modifiers.empty() && modifiers.back().command; }));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(waitUntil([&] { return !mouse.empty(); }));
    ASSERT_EQ(mouse.size(), 1u);
    EXPECT_EQ(mouse[0].type, MouseEventType::LeftDown);
    // Locations are screen coordinates as doubles, equal to where xdotool put the pointer.
    EXPECT_EQ(mouse[0].location, (Point{double(c.x + 50), double(c.y + 50)}));
    EXPECT_TRUE(mouse[0].modifiers.command);

    // Twenty moves queue up while the loop is busy: one tick, at the newest position.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "5", "2"}));
    ASSERT_TRUE(waitUntil([&] { return mouse.size() >= 2; }));
    // The extra pump shows that no further drag events follow for the queued moves.
    pumpFor(200ms);
    ASSERT_EQ(mouse.size(), 2u);
    EXPECT_EQ(mouse[1].type, MouseEventType::LeftDragged);
    EXPECT_EQ(mouse[1].location, (Point{double(c.x + 150), double(c.y + 90)}));
    EXPECT_TRUE(mouse[1].modifiers.command);

    // One move back by 10 gives x = c.x + 140, while y stays at c.y + 90.
    ASSERT_TRUE(xdo({"mousemove_relative", "--", "-10", "0"}));
    ASSERT_TRUE(waitUntil([&] { return mouse.size() >= 3; }));
    EXPECT_EQ(mouse[2].type, MouseEventType::LeftDragged);
    EXPECT_EQ(mouse[2].location.x, double(c.x + 140));

    ASSERT_TRUE(xdo({"mouseup", "1"}));
    ASSERT_TRUE(xdo({"keyup", "super"}));
    // Waits for both the button-up and the Super release before checking.
    ASSERT_TRUE(waitUntil([&] { return mouse.size() >= 4 && !modifiers.back().command; }));
    EXPECT_EQ(mouse.back().type, MouseEventType::LeftUp);
    // The button goes up before Super is released, so the up still carries command.
    EXPECT_TRUE(mouse.back().modifiers.command);
    EXPECT_TRUE(downs.empty()) << "Super alone is no key-down";

    // With the button up, motion is no drag.
    mouse.clear();
    ASSERT_TRUE(xdo({"mousemove_relative", "--", "30", "30"}));
    pumpFor(300ms);
    EXPECT_TRUE(mouse.empty());
}

// Absolute moves through XTEST (xdotool mousemove, as remote-desktop servers send
// them) produce no raw motion: the drag is still reported, at each new position.
TEST_F(InputMonitorE2E, AbsoluteMovesWithTheButtonDownAreDrags) {
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys | X11InputMonitor::Mouse));
    ASSERT_TRUE(xdo({"mousemove", "300", "300"}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    ASSERT_TRUE(waitUntil([&] { return !mouse.empty(); }));
    // Each absolute target must produce a drag at exactly that point before the next move.
    for (const Point to : {Point{420, 340}, Point{700, 500}}) {
        ASSERT_TRUE(xdo({"mousemove", QString::number(to.x), QString::number(to.y)}));
        EXPECT_TRUE(waitUntil([&] {
            return mouse.back().type == MouseEventType::LeftDragged && mouse.back().location == to;
        })) << "no drag reported at "
            << to.x << "," << to.y;
    }
    // Standing still reports nothing more.
    const std::size_t reported = mouse.size();
    pumpFor(200ms);
    EXPECT_EQ(mouse.size(), reported);
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    ASSERT_TRUE(waitUntil([&] { return mouse.back().type == MouseEventType::LeftUp; }));
    // The up is reported where the last absolute move left the pointer.
    EXPECT_EQ(mouse.back().location, (Point{700, 500}));
    // With the button up, an absolute move is no drag.
    mouse.clear();
    ASSERT_TRUE(xdo({"mousemove", "900", "600"}));
    pumpFor(200ms);
    EXPECT_TRUE(mouse.empty());
}

// The drag-to-snap road: a title-bar drag that openbox is moving (it holds a pointer
// grab), with Super pressed after the press, still reaches the monitor; the window moves.
TEST_F(InputMonitorE2E, AWindowManagerMoveStillReportsTheDragAndItsModifiers) {
    auto client = focusedClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys | X11InputMonitor::Mouse));
    auto before = *client->frame();
    int x = before.x + before.width / 2, y = before.y + 10; // on the title bar
    ASSERT_TRUE(xdo({"mousemove", QString::number(x), QString::number(y)}));
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    // The press is recorded before Super goes down, which makes the modifier arrive mid-drag.
    ASSERT_TRUE(waitUntil([&] { return !mouse.empty(); }));
    ASSERT_TRUE(xdo({"keydown", "super"}));
    // Six steps of (10, 5) move the pointer, and the frame openbox is moving, by (60, 30).
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "10", "5"}));
    ASSERT_TRUE(waitUntil([&] {
        return mouse.back().type == MouseEventType::LeftDragged &&
               mouse.back().location == Point{double(x + 60), double(y + 30)};
    }));
    EXPECT_TRUE(mouse.back().modifiers.command);
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    ASSERT_TRUE(xdo({"keyup", "super"}));
    ASSERT_TRUE(waitUntil([&] { return mouse.back().type == MouseEventType::LeftUp; }));
    EXPECT_EQ(mouse.front().type, MouseEventType::LeftDown);
    // The down came before Super, so only later events carry command.
    EXPECT_FALSE(mouse.front().modifiers.command);
    // openbox must still have moved the frame by the same (60, 30), since the monitor only
    // listens.
    EXPECT_TRUE(waitUntil([&] {
        auto f = client->frame();
        return f && f->x == before.x + 60 && f->y == before.y + 30;
    }));
}

TEST_F(InputMonitorE2E, MotionWithoutAButtonAndOtherButtonsEmitNothing) {
    ASSERT_TRUE(monitor->start(X11InputMonitor::Mouse));
    ASSERT_TRUE(xdo({"mousemove", "400", "400"}));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(xdo({"mousemove_relative", "--", "10", "10"}));
    // Button 3 is the right button and button 4 is a wheel step. Neither may be reported.
    ASSERT_TRUE(xdo({"click", "3"}));
    ASSERT_TRUE(xdo({"click", "4"}));
    pumpFor(300ms);
    EXPECT_TRUE(mouse.empty());
    // A left click still arrives, so the silence above was no dead monitor.
    ASSERT_TRUE(xdo({"click", "1"}));
    // A left click gives exactly a LeftDown and a LeftUp.
    EXPECT_TRUE(waitUntil([&] { return mouse.size() == 2; }));
}

// Raw events name the physical button: with a left-handed mapping the right one is the
// primary button.
TEST_F(InputMonitorE2E, TheLeftButtonFollowsThePointerMapping) {
    ASSERT_TRUE(monitor->start(X11InputMonitor::Mouse));
    // Uses the probe's own connection to change the server-wide pointer mapping.
    xcb_connection_t* c = desktop->probe().connection();
    std::unique_ptr<xcb_get_pointer_mapping_reply_t, decltype(&std::free)> current(
        xcb_get_pointer_mapping_reply(c, xcb_get_pointer_mapping(c), nullptr), &std::free);
    ASSERT_TRUE(current);
    std::vector<std::uint8_t> swapped(xcb_get_pointer_mapping_map(current.get()),
                                      xcb_get_pointer_mapping_map(current.get()) +
                                          xcb_get_pointer_mapping_map_length(current.get()));
    ASSERT_GE(swapped.size(), 3u);
    // Swapping the first and third entries makes physical button 3 the logical primary, a
    // left-handed mapping.
    std::swap(swapped[0], swapped[2]);
    std::unique_ptr<xcb_set_pointer_mapping_reply_t, decltype(&std::free)> set(
        xcb_set_pointer_mapping_reply(
            c, xcb_set_pointer_mapping(c, std::uint8_t(swapped.size()), swapped.data()), nullptr),
        &std::free);
    ASSERT_TRUE(set);
    // The server can refuse a mapping change, for example while buttons are held, and then the
    // test would prove nothing.
    ASSERT_EQ(set->status, XCB_MAPPING_STATUS_SUCCESS);

    // The click on physical button 3 must come through as the left button's down and up.
    ASSERT_TRUE(xdo({"click", "3"}));
    ASSERT_TRUE(waitUntil([&] { return mouse.size() >= 2; }));
    EXPECT_EQ(mouse[0].type, MouseEventType::LeftDown);
    EXPECT_EQ(mouse[1].type, MouseEventType::LeftUp);
    ASSERT_TRUE(xdo({"click", "1"}));
    pumpFor(200ms);
    // Physical button 1 is now secondary, so its click adds nothing.
    EXPECT_EQ(mouse.size(), 2u) << "the physical left button is the secondary one now";
}

// Another client's keyboard grab (a lock screen, Kelo's own cleaning mode) takes the
// keys from everyone else, but raw events still arrive.
TEST_F(InputMonitorE2E, KeysArriveWhileAnotherClientGrabsTheKeyboard) {
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys));
    xcb_connection_t* c = desktop->probe().connection();
    // Grabs the keyboard on the root with owner_events on and asynchronous modes, so this
    // connection takes the keys from all other clients.
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> grab(
        xcb_grab_keyboard_reply(c,
                                xcb_grab_keyboard(c, 1, desktop->probe().root(), XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &std::free);
    ASSERT_TRUE(grab);
    // Without a successful grab, the test would not show that keys survive one.
    ASSERT_EQ(grab->status, XCB_GRAB_STATUS_SUCCESS);
    ASSERT_TRUE(xdo({"key", "ctrl+alt+Return"}));
    EXPECT_TRUE(waitUntil([&] { return downs.size() == 1; }));
    // The grab is released before the assertions below, so a failing ASSERT cannot return with the
    // keyboard still grabbed.
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    ASSERT_FALSE(downs.empty());
    // Return gives the same code as in the super+Return case above.
    EXPECT_EQ(downs[0].keyCode, 36);
    EXPECT_EQ(downs[0].modifiers, mods(false, true, true, false));
}

// A modifier already held when listening starts counts.
TEST_F(InputMonitorE2E, AModifierHeldBeforeTheStartCounts) {
    // Super goes down before start, so the monitor must read the current modifier state when it
    // starts.
    ASSERT_TRUE(xdo({"keydown", "super"}));
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys | X11InputMonitor::Mouse));
    ASSERT_TRUE(xdo({"mousemove", "300", "300"}));
    ASSERT_TRUE(xdo({"click", "1"}));
    ASSERT_TRUE(waitUntil([&] { return mouse.size() == 2; }));
    EXPECT_TRUE(mouse[0].modifiers.command);
    ASSERT_TRUE(xdo({"keyup", "super"}));
    ASSERT_TRUE(waitUntil([&] { return !modifiers.empty(); }));
    // Releasing Super must clear command, even though its press was never reported.
    EXPECT_FALSE(modifiers.back().command);
}

TEST_F(InputMonitorE2E, AKeysMonitorReportsNoMouseAndStopEndsEverything) {
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys));
    ASSERT_TRUE(xdo({"click", "1"}));
    ASSERT_TRUE(xdo({"key", "b"}));
    ASSERT_TRUE(waitUntil([&] { return !ups.empty(); }));
    // The click came before the "b" release that ended the wait, so a Keys-only monitor would have
    // reported it by now if it reported mouse input.
    EXPECT_TRUE(mouse.empty());

    // After stop, a key within 200 ms must produce nothing.
    monitor->stop();
    EXPECT_FALSE(monitor->isRunning());
    downs.clear();
    ASSERT_TRUE(xdo({"key", "b"}));
    pumpFor(200ms);
    EXPECT_TRUE(downs.empty());

    // It can start again.
    ASSERT_TRUE(monitor->start(X11InputMonitor::Keys));
    ASSERT_TRUE(xdo({"key", "b"}));
    EXPECT_TRUE(waitUntil([&] { return downs.size() == 1; }));
}

// A plain TEST with no desktop. start must refuse when the session is Wayland or when no X display
// answers.
TEST(InputMonitorSession, WaylandAndMissingDisplaysCannotBeWatched) {
    ensureCoreApplication();
    {
        // A WAYLAND_DISPLAY alone is enough for start to fail.
        ScopedEnv env(EnvValues{{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0")}});
        X11InputMonitor monitor;
        EXPECT_FALSE(monitor.start(X11InputMonitor::Keys));
        EXPECT_FALSE(monitor.isRunning());
    }
    {
        // Without WAYLAND_DISPLAY, XDG_SESSION_TYPE=wayland still makes start fail.
        ScopedEnv env(EnvValues{{QStringLiteral("WAYLAND_DISPLAY"), std::nullopt},
                                {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")}});
        X11InputMonitor monitor;
        EXPECT_FALSE(monitor.start(X11InputMonitor::Keys));
    }
    {
        // Each ScopedEnv restores the environment at its closing brace, so the cases do not leak
        // into each other. This case is an X11 session whose display is expected not to exist.
        ScopedEnv env(EnvValues{{QStringLiteral("WAYLAND_DISPLAY"), std::nullopt},
                                {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11")},
                                {QStringLiteral("DISPLAY"), QStringLiteral(":4093")}});
        X11InputMonitor monitor;
        EXPECT_FALSE(monitor.start(X11InputMonitor::Keys));
    }
}

} // namespace
} // namespace kelo::e2e
