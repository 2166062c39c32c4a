/*
 * Unit tests for the cleaning-mode controller, run against a fake platform whose clock, keyboard
 * lock, screen list, permissions and settings the tests set and drive directly. The fixture builds
 * the controller with services that record every veil panel it creates, every alert it shows and
 * every URL it opens, so a test can check what the controller asked for and in what order. Time
 * moves only through fake.clock.advance, which fires due timers and their posted steps on the
 * spot, so countdowns, fades and grab retries are traced to the millisecond. Shared journals
 * written by the fake lock, the panels and signal handlers record the order of side effects.
 */
#include "cleaning/CleaningModeController.h"

#include "FakeCleaningPanel.h"
#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::cleaning;
using kelo::platform::KeyboardLock;
using Outcome = KeyboardLock::Outcome;
using Kind = CleaningFailureAlert::Kind;

namespace {

class CleaningModeTest : public ::testing::Test {
protected:
    // The screen is set before make() so the controller is built against one 1920x1080 screen; a
    // test that wants other screens replaces the list before calling start.
    CleaningModeTest() {
        fake.screenList.setSingle(1920, 1080);
        make();
    }

    // Each panel gets window id 101 plus the number of panels made so far, so ids keep growing
    // across locks (103 and 104 for a second two-screen lock). The record is shared with the fake
    // panel, so a test can still read its calls after the controller has released it. panelJournal
    // is copied when the panel is created, so a test must point it at a journal before start for
    // the veils to log.
    void make() {
        CleaningModeController::Services s;
        s.panels = [this](CleaningModeController&) {
            auto record = std::make_shared<test::CleaningPanelRecord>();
            record->window = 101 + panels.size();
            record->journal = panelJournal;
            panels.push_back(record);
            return std::make_unique<test::FakeCleaningPanel>(record);
        };
        // The value handed back is the answer the controller receives from the alert; alertAnswer
        // 0 stands for its first button.
        s.alert = [this](const CleaningFailureAlert& a) {
            alerts.push_back(a);
            return alertAnswer;
        };
        s.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        controller = std::make_unique<CleaningModeController>(fake, s);
    }

    // One second of the countdown: the timer fires and its posted step runs.
    void second() { fake.clock.advance(1000ms); }

    // Declared first, so it is destroyed last and the controller's destructor can still reach the
    // fake lock and clock.
    test::FakePlatform fake;
    std::vector<std::shared_ptr<test::CleaningPanelRecord>> panels;
    // For order checks across the fakes; outlives the controller, whose end may
    // still unlock.
    std::vector<QString> journal;
    // Null unless a test sets it, so panels log nothing by default.
    std::vector<QString>* panelJournal = nullptr;
    std::vector<CleaningFailureAlert> alerts;
    std::vector<QUrl> opened;
    int alertAnswer = 0;
    std::unique_ptr<CleaningModeController> controller;
};

} // namespace

TEST_F(CleaningModeTest, StartsInOrderLockFirstThenStateThenVeilsThenTheCountdown) {
    fake.keyLock.journal = &journal;
    QObject::connect(controller.get(), &CleaningModeController::totalChanged,
                     [&] { journal.push_back("total " + QString::number(controller->total())); });
    QObject::connect(controller.get(), &CleaningModeController::remainingChanged, [&] {
        journal.push_back("remaining " + QString::number(controller->remaining()));
    });
    QObject::connect(controller.get(), &CleaningModeController::isActiveChanged,
                     [&] { journal.push_back(controller->isActive() ? "active" : "idle"); });
    QObject::connect(controller.get(), &CleaningModeController::panelsChanged, [&] {
        journal.push_back("panels " + QString::number(controller->panelCount()));
    });

    // Before any start, total is the default duration that lockDuration gives when nothing is
    // stored.
    EXPECT_EQ(controller->total(), 60);
    EXPECT_EQ(CleaningModeController::active(), nullptr);
    // 20 s asked gives a lock deadline of (20 + 5) * 1000 = 25000 ms; the journal shows the lock
    // is taken before any property changes or veil appears.
    controller->start(20);
    EXPECT_EQ(journal, (std::vector<QString>{"lock", "total 20", "remaining 20", "active",
                                             "veil 101", "panels 1"}));
    EXPECT_EQ(CleaningModeController::active(), controller.get());
    // The lock frees itself 5 s after the countdown would have ended.
    EXPECT_EQ(fake.keyLock.lockCalls, (std::vector<platform::Millis>{25000ms}));
    // Progress is remaining over total, so 20/20 = 1.0 at the start.
    EXPECT_DOUBLE_EQ(controller->progress(), 1.0);
    EXPECT_EQ(fake.clock.activeTimerCount(), 1u); // the countdown
}

TEST_F(CleaningModeTest, CountsDownOnceASecondAndEndsAtZeroInReverseOrder) {
    controller->start(15);
    std::vector<qint64> seen;
    QObject::connect(controller.get(), &CleaningModeController::remainingChanged,
                     [&] { seen.push_back(controller->remaining()); });
    // 999 ms is one short of the first tick, so no remainingChanged has fired yet.
    fake.clock.advance(999ms);
    EXPECT_TRUE(seen.empty());
    for (int i = 0; i < 14; ++i)
        second();
    EXPECT_TRUE(controller->isActive());
    // Fourteen ticks leave 1 of 15 seconds, so progress is 1/15.
    EXPECT_EQ(controller->remaining(), 1);
    EXPECT_NEAR(controller->progress(), 1.0 / 15, 1e-12);
    EXPECT_EQ(fake.keyLock.unlockCalls, 0);

    fake.keyLock.journal = &journal;
    QObject::connect(controller.get(), &CleaningModeController::isActiveChanged,
                     [&] { journal.push_back(controller->isActive() ? "active" : "idle"); });
    QObject::connect(controller.get(), &CleaningModeController::panelsChanged, [&] {
        journal.push_back("panels " + QString::number(controller->panelCount()));
    });
    // The fifteenth tick ends the lock: the controller goes idle before it unlocks and drops its
    // panels, and seen holds 14 down to 0, fifteen values.
    fake.clock.advance(1ms); // 15 s after the start
    EXPECT_EQ(journal, (std::vector<QString>{"idle", "unlock", "panels 0"}));
    EXPECT_EQ(seen.front(), 14);
    EXPECT_EQ(seen.back(), 0);
    EXPECT_EQ(seen.size(), 15u);
    EXPECT_FALSE(controller->isActive());
    EXPECT_EQ(controller->remaining(), 0); // the veils fade out showing 0
    EXPECT_EQ(controller->total(), 15);
    EXPECT_EQ(CleaningModeController::active(), nullptr);

    // The veil fades for 0.3 s, then goes away; no timer is left running.
    ASSERT_EQ(panels.size(), 1u);
    // "animate 0 300" fades to opacity 0 over 300 ms; the panel is released only when that time
    // has fully passed, not at 299 ms.
    EXPECT_EQ(panels[0]->calls.back(), "animate 0 300");
    EXPECT_FALSE(panels[0]->released);
    fake.clock.advance(299ms);
    EXPECT_FALSE(panels[0]->released);
    fake.clock.advance(1ms);
    EXPECT_EQ(panels[0]->calls.back(), "out");
    EXPECT_TRUE(panels[0]->released);
    EXPECT_EQ(fake.clock.activeTimerCount(), 0u);
}

TEST_F(CleaningModeTest, StartWhileLockedAndStopWhileIdleDoNothing) {
    controller->stop();
    EXPECT_EQ(fake.keyLock.unlockCalls, 0);
    EXPECT_TRUE(panels.empty());

    controller->start(30);
    second();
    // A start while locked is ignored: no second lock call, no new veil, and total stays 30.
    controller->start(90);
    EXPECT_EQ(fake.keyLock.lockCalls.size(), 1u);
    EXPECT_EQ(panels.size(), 1u);
    EXPECT_EQ(controller->total(), 30);
    EXPECT_EQ(controller->remaining(), 29);
    second();
    EXPECT_EQ(controller->remaining(), 28); // one countdown, not two

    // Stopping twice unlocks once; the second stop finds the controller idle.
    controller->stop();
    controller->stop();
    EXPECT_EQ(fake.keyLock.unlockCalls, 1);
    // remaining and total keep their values; a new lock overwrites them.
    EXPECT_EQ(controller->remaining(), 28);
    controller->start(45);
    EXPECT_EQ(controller->remaining(), 45);
    EXPECT_EQ(controller->total(), 45);
    EXPECT_EQ(panels.size(), 2u); // fresh veils for every lock
}

// A non-positive duration is taken as zero: the lock still gets only the 5 s margin (5000 ms even
// for -5) and the first tick ends it. Both cases run on one controller, so this also shows a
// finished lock can start again.
TEST_F(CleaningModeTest, ZeroOrNegativeDurationEndsAtTheFirstTickWithNoProgress) {
    for (qint64 duration : {0, -5}) {
        controller->start(duration);
        EXPECT_TRUE(controller->isActive()) << duration;
        EXPECT_DOUBLE_EQ(controller->progress(), 0.0) << duration;
        EXPECT_EQ(fake.keyLock.lockCalls.back(), 5000ms) << duration;
        second();
        EXPECT_FALSE(controller->isActive()) << duration;
        EXPECT_DOUBLE_EQ(controller->progress(), 0.0) << duration;
    }
}

TEST_F(CleaningModeTest, TheChordAndTheLocksOwnDeadlineEndTheLock) {
    controller->start(60);
    second();
    fake.keyLock.pressEmergencyChord();
    EXPECT_FALSE(controller->isActive());
    EXPECT_EQ(CleaningModeController::active(), nullptr);
    EXPECT_EQ(controller->panelCount(), 0u);

    controller->start(60);
    // expire() stands for the lock's own deadline firing; the controller ends the lock just as it
    // does on the chord.
    fake.keyLock.expire();
    EXPECT_FALSE(controller->isActive());

    // A chord from a lock that is no longer this controller's changes nothing.
    fake.keyLock.pressEmergencyChord();
    EXPECT_FALSE(controller->isActive());
}

TEST_F(CleaningModeTest, UnlockNowEndsTheLockOnEveryScreen) {
    // The second screen sits 56 pixels lower; every panel receives its own screen, and
    // primaryHeight is 1080, the first screen's height, on both.
    fake.screenList.list = {{"left", Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1080}, 1.0},
                            {"right", Rect{1920, 56, 1280, 1024}, Rect{1920, 56, 1280, 1024}, 1.0}};
    controller->start(60);
    ASSERT_EQ(panels.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(panels[i]->screen, fake.screenList.list[i]);
        EXPECT_EQ(panels[i]->primaryHeight, 1080);
        // Each veil starts transparent, is raised, then fades in to full opacity over 250 ms.
        EXPECT_EQ(panels[i]->calls, (std::vector<QString>{"opacity 0", "front", "animate 1 250"}));
    }
    // A screen added during the lock gets no veil.
    fake.screenList.list.push_back({"late", Rect{0, 1080, 800, 600}, Rect{0, 1080, 800, 600}, 1.0});
    // The screen list is read only at start, so the tick after adding a screen makes no third
    // veil.
    second();
    EXPECT_EQ(panels.size(), 2u);

    // Called by name through Qt's meta-object system, so stop must stay invokable that way.
    QMetaObject::invokeMethod(controller.get(), "stop"); // what the veil's button calls
    EXPECT_FALSE(controller->isActive());
    fake.clock.advance(300ms);
    EXPECT_TRUE(panels[0]->released);
    EXPECT_TRUE(panels[1]->released);
}

// Whatever frees the keyboard without Kelo (the lock's deadline or its chord while
// Kelo cannot run) can take down only the veils the lock has heard of: each one is
// named to it before it shows.
TEST_F(CleaningModeTest, EveryVeilIsNamedToTheLockBeforeItShows) {
    fake.screenList.list = {{"left", Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1080}, 1.0},
                            {"right", Rect{1920, 56, 1280, 1024}, Rect{1920, 56, 1280, 1024}, 1.0}};
    // Both journals point at one vector, so the fake lock's "veil N" and the panel's "front N"
    // interleave, showing each id reaches the lock before its veil is raised.
    fake.keyLock.journal = &journal;
    panelJournal = &journal;
    controller->start(60);
    EXPECT_EQ(journal,
              (std::vector<QString>{"lock", "veil 101", "front 101", "veil 102", "front 102"}));
    EXPECT_EQ(fake.keyLock.veils, (std::vector<quint64>{101, 102}));

    // The next lock's veils are new windows, named to that lock.
    controller->stop();
    journal.clear();
    fake.keyLock.veils.clear();
    controller->start(60);
    EXPECT_EQ(journal,
              (std::vector<QString>{"lock", "veil 103", "front 103", "veil 104", "front 104"}));
    EXPECT_EQ(fake.keyLock.veils, (std::vector<quint64>{103, 104}));
}

TEST_F(CleaningModeTest, AKeyboardHeldElsewhereIsAskedForAgainBeforeTheAlert) {
    // Freed after a few tries: the lock starts, with no alert.
    fake.keyLock.outcomes = {Outcome::AlreadyGrabbed, Outcome::AlreadyGrabbed,
                             Outcome::AlreadyGrabbed};
    controller->start(30);
    EXPECT_FALSE(controller->isActive());
    // While asking again the controller is not yet active but already counts as the active one, so
    // a second start is ignored.
    EXPECT_EQ(CleaningModeController::active(), controller.get());
    controller->start(30); // a second start while asking changes nothing
    EXPECT_EQ(fake.keyLock.lockCalls.size(), 1u);
    fake.clock.advance(300ms);
    EXPECT_TRUE(controller->isActive());
    // 300 ms brings three retries after the first try, one every 100 ms, four lock calls in all.
    EXPECT_EQ(fake.keyLock.lockCalls.size(), 4u);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(controller->total(), 30);
    controller->stop();

    // Held for good: about a second of tries, then the refused-lock alert.
    fake.keyLock.lockCalls.clear();
    fake.keyLock.outcome = Outcome::AlreadyGrabbed;
    controller->start(30);
    // Held for good: one try at once and a retry every 100 ms; the alert comes after 900 ms but by
    // 1100 ms, with eleven lock calls made.
    fake.clock.advance(900ms);
    EXPECT_TRUE(alerts.empty());
    fake.clock.advance(200ms);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, Kind::tapRefused);
    EXPECT_EQ(fake.keyLock.lockCalls.size(), 11u);
    EXPECT_FALSE(controller->isActive());
    EXPECT_EQ(CleaningModeController::active(), nullptr);
    // panels is never cleared, so the one record is the first lock's; the refused lock made none.
    EXPECT_TRUE(panels.size() == 1u); // only the first lock's
    fake.clock.advance(2000ms);
    EXPECT_EQ(fake.keyLock.lockCalls.size(), 11u); // no more tries
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(CleaningModeTest, EachFailureShowsItsAlertAndLeavesEverythingIdle) {
    struct Case {
        const char* name;
        bool trusted;
        Outcome outcome;
        Kind alert;
        std::size_t lockCalls;
    };
    // An untrusted desktop is turned away before any lock call; Refused gives the refused-lock
    // alert, while Unsupported shares the accessibility alert with the untrusted case.
    const Case cases[] = {
        {"not trusted", false, Outcome::Locked, Kind::accessibility, 0},
        {"refused", true, Outcome::Refused, Kind::tapRefused, 1},
        {"cannot lock this session", true, Outcome::Unsupported, Kind::accessibility, 1},
    };
    for (const Case& c : cases) {
        alerts.clear();
        fake.keyLock.lockCalls.clear();
        fake.perms.trusted = c.trusted;
        fake.keyLock.outcome = c.outcome;
        controller->start(30);
        ASSERT_EQ(alerts.size(), 1u) << c.name;
        EXPECT_EQ(alerts[0].kind, c.alert) << c.name;
        EXPECT_EQ(fake.keyLock.lockCalls.size(), c.lockCalls) << c.name;
        EXPECT_FALSE(controller->isActive()) << c.name;
        EXPECT_EQ(CleaningModeController::active(), nullptr) << c.name;
        // panels is not cleared between cases, so it stays empty only if no case ever made a veil.
        EXPECT_TRUE(panels.empty()) << c.name;
        EXPECT_EQ(fake.clock.activeTimerCount(), 0u) << c.name;
    }
}

TEST_F(CleaningModeTest, TheAlertsSayWhatHappenedAndOpenSettingsOpensNothingHere) {
    // In the desktop's own words: what it lacks, never another system's settings path.
    const auto access = CleaningFailureAlert::make(
        Kind::accessibility, "No window manager with EWMH support is running.");
    EXPECT_EQ(access.message, "Desktop Support Missing");
    EXPECT_EQ(access.informativeText,
              "Cleaning mode needs to hold the keyboard to block key presses.\n\nNo window "
              "manager with EWMH support is running.");
    EXPECT_EQ(access.buttons, QStringList{"OK"});
    EXPECT_EQ(CleaningFailureAlert::make(Kind::accessibility).informativeText,
              "Cleaning mode needs to hold the keyboard to block key presses.\n\nThis desktop "
              "does not let Kelo hold the keyboard.");
    const auto refused = CleaningFailureAlert::make(Kind::tapRefused);
    EXPECT_EQ(refused.message, "Couldn't Lock the Keyboard");
    EXPECT_EQ(refused.informativeText,
              "The X server refused Kelo the keyboard (another program may be holding it), so "
              "cleaning mode was not started.");
    EXPECT_EQ(refused.buttons, QStringList{"OK"});

    fake.perms.trusted = false;
    alertAnswer = 0; // "OK"
    controller->start(30);
    ASSERT_EQ(alerts.size(), 1u);
    // The untrusted alert ends with the platform's own problem text.
    EXPECT_EQ(alerts[0].informativeText,
              "Cleaning mode needs to hold the keyboard to block key presses.\n\n" +
                  fake.perms.problem);
    EXPECT_TRUE(opened.empty()); // no desktop page grants this on X11
}

TEST_F(CleaningModeTest, TheStoredDurationIsKeptBetween15And300) {
    struct Case {
        std::optional<QVariant> stored;
        qint64 expected;
    };
    // Stored values are kept between 15 and 300 and an absent key gives 60; "90" converts as a
    // number, while "lots", which does not convert, ends at 15, the lower bound, not at the
    // default.
    const Case cases[] = {
        {std::nullopt, 60},     {QVariant(5), 15},        {QVariant(0), 15},
        {QVariant(-30), 15},    {QVariant(15), 15},       {QVariant(120), 120},
        {QVariant(300), 300},   {QVariant(1000000), 300}, {QVariant("90"), 90},
        {QVariant("lots"), 15},
    };
    for (const Case& c : cases) {
        // Every case sets or removes the key first, so no stored value carries over from the
        // previous one.
        if (c.stored)
            fake.settings.setValue("cleaningDuration", *c.stored);
        else
            fake.settings.remove("cleaningDuration");
        EXPECT_EQ(CleaningModeController::lockDuration(fake.settings), c.expected)
            << (c.stored ? c.stored->toString().toStdString() : "absent");
    }
}
