#include "DesktopTest.h"

#include "platform/x11/X11KeyboardLock.h"

#include <QSignalSpy>

#include <xcb/xcb.h>

#include <memory>

using namespace kelo::e2e;
using kelo::platform::KeyboardLock;
using kelo::platform::X11KeyboardLock;
using Outcome = KeyboardLock::Outcome;

namespace {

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
        lock = std::make_unique<X11KeyboardLock>(QStringLiteral(KELO_LOCK_WATCHDOG));
    }
    void TearDown() override {
        lock.reset();
        client.reset();
        env.reset();
    }

    bool typed(const QString& keys) { return desktop->xdotool({"key", keys}); }

    std::vector<pid_t> watchdogs() {
        return processesOnDisplay(QStringLiteral("kelo-lock-watchdog"), desktop->display());
    }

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
    EXPECT_FALSE(desktop->probe().keyboardIsFree());
    ASSERT_TRUE(typed("b"));
    ASSERT_TRUE(typed("ctrl+alt+Left"));
    ASSERT_TRUE(typed("super+Escape"));
    pumpFor(300ms);
    EXPECT_EQ(client->keyPressCount(), 1);

    // Its watchdog watches while it is locked, and leaves with the lock.
    EXPECT_EQ(watchdogs().size(), 1u);
    lock->unlock();
    EXPECT_FALSE(lock->isLocked());
    // Free the moment unlock() returns.
    EXPECT_TRUE(desktop->probe().keyboardIsFree());
    ASSERT_TRUE(typed("c"));
    EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return watchdogs().empty(); }));
}

// A lock nothing outside Kelo could free is no lock: without its watchdog (none
// found, none that starts, one that never says it watches) the keyboard stays free.
TEST_F(X11KeyboardLockE2E, WithoutAWatchdogThatWatchesNothingIsLocked) {
    for (const char* program : {"", "/nonexistent/kelo-lock-watchdog", "/bin/true"}) {
        SCOPED_TRACE(program);
        X11KeyboardLock unguarded{QString::fromUtf8(program)};
        EXPECT_EQ(unguarded.lock(60s), Outcome::Refused);
        EXPECT_FALSE(unguarded.isLocked());
        EXPECT_TRUE(desktop->probe().keyboardIsFree());
    }
    ASSERT_TRUE(typed("a"));
    EXPECT_TRUE(waitUntil([&] { return client->keyPressCount() == 1; }));
}

TEST_F(X11KeyboardLockE2E, TheDeadlineFreesTheKeyboardWhileTheMainThreadNeverReturns) {
    QSignalSpy expired(lock.get(), &KeyboardLock::expired);
    // The deadline counts from the call (which also starts the watchdog).
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(lock->lock(1500ms), Outcome::Locked);
    // The main thread stays here, outside the event loop, asking for the keyboard
    // the way another client would, until it gets it.
    bool free = false;
    while (!free && std::chrono::steady_clock::now() - start < 10s)
        free = desktop->probe().keyboardIsFree();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(free);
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
    EXPECT_TRUE(desktop->probe().keyboardIsFree());
    EXPECT_EQ(client->keyPressCount(), 0);
    EXPECT_EQ(expired.count(), 0);

    // And again with Num Lock on, after the keyboard was given back once.
    ASSERT_TRUE(typed("Num_Lock"));
    ASSERT_EQ(lock->lock(60s), Outcome::Locked);
    ASSERT_TRUE(typed("super+alt+Escape"));
    EXPECT_TRUE(waitUntil([&] { return chord.count() == 2; }));
    EXPECT_EQ(client->keyPressCount(), 1); // only the Num_Lock press

    // And with Caps Lock on as well.
    ASSERT_TRUE(typed("Caps_Lock"));
    ASSERT_EQ(lock->lock(60s), Outcome::Locked);
    ASSERT_TRUE(typed("super+alt+Escape"));
    EXPECT_TRUE(waitUntil([&] { return chord.count() == 3; }));
    EXPECT_EQ(client->keyPressCount(), 2);
}

TEST_F(X11KeyboardLockE2E, AKeyboardHeldByAnotherClientIsReportedAndWaylandIsRefused) {
    ASSERT_EQ(desktop->probe().grabKeyboard(), XCB_GRAB_STATUS_SUCCESS);
    EXPECT_EQ(lock->lock(60s), Outcome::AlreadyGrabbed);
    EXPECT_FALSE(lock->isLocked());
    desktop->probe().ungrabKeyboard();

    {
        ScopedEnv wayland({{"XDG_SESSION_TYPE", QStringLiteral("wayland")}});
        EXPECT_EQ(lock->lock(60s), Outcome::Unsupported);
    }
    EXPECT_EQ(lock->lock(60s), Outcome::Locked);
}
