#include "DesktopTest.h"

#include "platform/x11/X11KeyboardLock.h"

#include <QSignalSpy>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace kelo::e2e;
using kelo::platform::KeyboardLock;
using kelo::platform::X11KeyboardLock;
using Outcome = KeyboardLock::Outcome;

namespace {

// Another client asking for the keyboard: answers its grab's status and lets go
// at once when it got it.
int otherClientGrab(XProbe& probe) {
    xcb_connection_t* c = probe.connection();
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
        xcb_grab_keyboard_reply(c,
                                xcb_grab_keyboard(c, 1, probe.root(), XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &std::free);
    if (!reply)
        return -1;
    if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    return reply->status;
}

class X11KeyboardLockE2E : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ensureCoreApplication();
        env = std::make_unique<ScopedEnv>(inProcessEnv(*desktop));
        ClientOptions o;
        o.logKeys = true;
        client = openClient(o);
        ASSERT_TRUE(client);
        ASSERT_TRUE(desktop->activate(client->window()));
        lock = std::make_unique<X11KeyboardLock>();
    }
    void TearDown() override {
        lock.reset();
        client.reset();
        env.reset();
    }

    bool typed(const QString& keys) { return desktop->xdotool({"key", keys}); }

    std::unique_ptr<ScopedEnv> env;
    std::unique_ptr<TestClient> client;
    std::unique_ptr<X11KeyboardLock> lock;
};

} // namespace

TEST_F(X11KeyboardLockE2E, KeysReachNobodyWhileLockedAndArriveAgainAfterUnlock) {
    ASSERT_TRUE(typed("a"));
    ASSERT_TRUE(waitUntil([&] { return client->keyPressCount() == 1; }));

    ASSERT_EQ(lock->lock(60s), Outcome::Locked);
    EXPECT_TRUE(lock->isLocked());
    EXPECT_EQ(otherClientGrab(desktop->probe()), XCB_GRAB_STATUS_ALREADY_GRABBED);
    ASSERT_TRUE(typed("b"));
    ASSERT_TRUE(typed("ctrl+alt+Left"));
    ASSERT_TRUE(typed("super+Escape"));
    pumpFor(300ms);
    EXPECT_EQ(client->keyPressCount(), 1);

    lock->unlock();
    EXPECT_FALSE(lock->isLocked());
    // Free the moment unlock() returns.
    EXPECT_EQ(otherClientGrab(desktop->probe()), XCB_GRAB_STATUS_SUCCESS);
    ASSERT_TRUE(typed("c"));
    EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 2; }));
}

TEST_F(X11KeyboardLockE2E, TheDeadlineFreesTheKeyboardWhileTheMainThreadNeverReturns) {
    QSignalSpy expired(lock.get(), &KeyboardLock::expired);
    ASSERT_EQ(lock->lock(1500ms), Outcome::Locked);
    const auto start = std::chrono::steady_clock::now();
    // The main thread stays here, outside the event loop, asking for the keyboard
    // the way another client would, until it gets it.
    int status = XCB_GRAB_STATUS_ALREADY_GRABBED;
    while (status != XCB_GRAB_STATUS_SUCCESS && std::chrono::steady_clock::now() - start < 10s)
        status = otherClientGrab(desktop->probe());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status, XCB_GRAB_STATUS_SUCCESS);
    EXPECT_GE(took, 1400ms);
    EXPECT_LT(took, 6s);
    // The owner hears of it once its loop runs again.
    EXPECT_TRUE(waitUntil([&] { return expired.count() == 1; }));
    EXPECT_FALSE(lock->isLocked());
}

TEST_F(X11KeyboardLockE2E, TheEmergencyChordUnlocksAtOnceAndIsWithheld) {
    QSignalSpy chord(lock.get(), &KeyboardLock::emergencyChordPressed);
    QSignalSpy expired(lock.get(), &KeyboardLock::expired);
    ASSERT_EQ(lock->lock(60s), Outcome::Locked);
    // Not the chord: nothing happens.
    for (const char* keys : {"Escape", "super+Escape", "alt+Escape", "super+alt+a"})
        ASSERT_TRUE(typed(keys));
    pumpFor(300ms);
    EXPECT_TRUE(lock->isLocked());
    EXPECT_EQ(chord.count(), 0);

    ASSERT_TRUE(typed("super+alt+shift+Escape"));
    EXPECT_TRUE(waitUntil([&] { return chord.count() == 1; }));
    EXPECT_FALSE(lock->isLocked());
    EXPECT_EQ(otherClientGrab(desktop->probe()), XCB_GRAB_STATUS_SUCCESS);
    EXPECT_EQ(client->keyPressCount(), 0);
    EXPECT_EQ(expired.count(), 0);

    // And again with Num Lock on, after the keyboard was given back once.
    ASSERT_TRUE(typed("Num_Lock"));
    ASSERT_EQ(lock->lock(60s), Outcome::Locked);
    ASSERT_TRUE(typed("super+alt+Escape"));
    EXPECT_TRUE(waitUntil([&] { return chord.count() == 2; }));
    EXPECT_EQ(client->keyPressCount(), 1); // only the Num_Lock press
}

TEST_F(X11KeyboardLockE2E, AKeyboardHeldByAnotherClientIsReportedAndWaylandIsRefused) {
    xcb_connection_t* c = desktop->probe().connection();
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> held(
        xcb_grab_keyboard_reply(c,
                                xcb_grab_keyboard(c, 1, desktop->probe().root(), XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &std::free);
    ASSERT_TRUE(held);
    ASSERT_EQ(held->status, XCB_GRAB_STATUS_SUCCESS);
    EXPECT_EQ(lock->lock(60s), Outcome::AlreadyGrabbed);
    EXPECT_FALSE(lock->isLocked());
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);

    {
        ScopedEnv wayland({{"XDG_SESSION_TYPE", QStringLiteral("wayland")}});
        EXPECT_EQ(lock->lock(60s), Outcome::Unsupported);
    }
    EXPECT_EQ(lock->lock(60s), Outcome::Locked);
}
