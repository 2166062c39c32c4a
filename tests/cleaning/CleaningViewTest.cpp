/*
 * Tests the cleaning-mode panel's QML view by driving a CleaningModeController over a fake
 * platform with one 1280x800 screen. The fixture injects a panel factory that builds real
 * CleaningPanelWindows on a shared engine and records each one, so view() reaches the newest
 * window's QQuickView. Each test starts the controller, advances the fake clock, then pumps the
 * event loop before reading the visible texts of items found by object name.
 */
#include "cleaning/CleaningModeController.h"
#include "cleaning/CleaningPanelWindow.h"

#include "FakePlatform.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::cleaning;

namespace {

// Created once per process and never deleted; argc and argv are static because QGuiApplication
// keeps a reference to argc.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "test_cleaning";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QGuiApplication(argc, argv);
    return *instance;
}

// Pumps events for wall time in 20 ms slices, since QML animations follow the real clock rather
// than the fake one.
void settle(int ms = 100) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The visible texts under an item, in tree order.
QStringList texts(QQuickItem* item) {
    QStringList out;
    if (!item || !item->isVisible())
        return out;
    const QVariant t = item->property("text");
    // Items at opacity 0 are left out, so a faded-out digit does not join into the number read
    // back.
    if (t.isValid() && !t.toString().isEmpty() && item->opacity() > 0)
        out << t.toString();
    for (QQuickItem* child : item->childItems())
        out << texts(child);
    return out;
}

QQuickItem* named(QQuickView* view, const char* name) {
    return view->rootObject() ? view->rootObject()->findChild<QQuickItem*>(name) : nullptr;
}

class CleaningViewTest : public ::testing::Test {
protected:
    CleaningViewTest() {
        fake.screenList.setSingle(1280, 800);
        CleaningModeController::Services s;
        s.panels = [this](CleaningModeController& c) {
            auto w = std::make_unique<CleaningPanelWindow>(engine, c, true);
            windows.push_back(w.get());
            return w;
        };
        s.alert = [](const CleaningFailureAlert&) { return -1; };
        controller = std::make_unique<CleaningModeController>(fake, s);
    }

    QQuickView* view() { return windows.empty() ? nullptr : windows.back()->view(); }

    // Members initialise in declaration order, so this runs app() before QQmlEngine is
    // constructed.
    QGuiApplication& application = app(); // before the engine
    test::FakePlatform fake;
    QQmlEngine engine;
    std::vector<CleaningPanelWindow*> windows;
    std::unique_ptr<CleaningModeController> controller;
};

} // namespace

TEST_F(CleaningViewTest, ShowsTheCountdownTitleHintButtonAndChord) {
    controller->start(60);
    ASSERT_NE(view(), nullptr);
    ASSERT_EQ(view()->status(), QQuickView::Ready);
    EXPECT_EQ(view()->geometry(), QRect(0, 0, 1280, 800));
    settle();
    QQuickItem* seconds = named(view(), "secondsLeft");
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(texts(seconds).join(""), "60");
    if (qEnvironmentVariableIsSet("KELO_VIEW_SHOT"))
        view()->grabWindow().save(qEnvironmentVariable("KELO_VIEW_SHOT"));
    const QStringList all = texts(view()->rootObject());
    for (const char* t : {"Keyboard Locked", "Wipe away — every key press is ignored.",
                          "Unlock Now", "Emergency unlock: Alt+Super+Esc"})
        EXPECT_TRUE(all.contains(t)) << t << " in " << all.join(" | ").toStdString();

    fake.clock.advance(1000ms);
    settle(700); // the digit's roll
    EXPECT_EQ(texts(seconds).join(""), "59");
    // 60 minus the earlier 1 s minus these 19 leaves 40 on the counter.
    for (int i = 0; i < 19; ++i)
        fake.clock.advance(1000ms);
    settle(1100);
    EXPECT_EQ(texts(seconds).join(""), "40");
    if (qEnvironmentVariableIsSet("KELO_VIEW_SHOT"))
        view()->grabWindow().save(qEnvironmentVariable("KELO_VIEW_SHOT") + ".later.png");
    EXPECT_TRUE(named(view(), "arc")->isVisible());
}

TEST_F(CleaningViewTest, TheButtonEndsTheLockAndNoArcShowsWithoutATotal) {
    // With a total of zero the countdown shows 0 and the progress arc stays hidden.
    controller->start(0);
    settle();
    EXPECT_FALSE(named(view(), "arc")->isVisible());
    EXPECT_EQ(texts(named(view(), "secondsLeft")).join(""), "0");

    QQuickItem* button = named(view(), "unlockButton");
    ASSERT_NE(button, nullptr);
    // Emits the button's clicked signal directly rather than through a mouse event, and the lock
    // is expected to end before this call returns.
    QMetaObject::invokeMethod(button, "clicked");
    EXPECT_FALSE(controller->isActive());
}
