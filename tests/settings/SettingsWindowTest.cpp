/*
 * Drives the settings window end to end through a real AppDelegate on a fake platform. SetUp
 * launches the delegate with the settings-window factory wrapped to count its calls, and each test
 * then opens the window through the delegate and inspects the window or its QML root. The tests
 * check four things: one window is built and reused with its tab kept; a shortcut recording holds
 * the hotkeys and ends on a tab change or a hide; launch at login is read again on showing; and
 * every key button of the Shortcuts pane fits its text and lines up with the others.
 */
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowFactory.h"

#include "app/AppDelegate.h"
#include "app/KeloApp.h"

#include "FakePlatform.h"
#include "KeyboardLayouts.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::settings;

namespace {

// Members are built in declaration order, so store binds to p.settings only after p exists.
// delegate is made in SetUp because it needs the services filled in there.
struct Window : ::testing::Test {
    test::FakePlatform p;
    app::ShortcutStore store{p.settings};
    // Counts the delegate's calls to the settings-window factory, so a test can tell a reused
    // window from a newly built one.
    int made = 0;
    std::unique_ptr<app::AppDelegate> delegate;

    void SetUp() override {
        // Defaults go into the fake settings before the delegate is built, so launching already
        // finds them in place.
        app::KeloApp::registerDefaults(p.settings);
        p.screenList.setSingle(1920, 1080);
        app::AppDelegate::Services services;
        services.shortcuts = &store;
        auto factory = settingsWindowFactory();
        // factory is captured by value so it outlives SetUp's local. Each request is counted
        // before it is passed on unchanged.
        services.settingsWindow = [this, factory](const auto& request) {
            ++made;
            return factory(request);
        };
        delegate = std::make_unique<app::AppDelegate>(p, services);
        delegate->applicationDidFinishLaunching();
        // Runs the work the launch posted to the fake clock, so that work has finished before any
        // test begins.
        p.clock.runPosted();
    }
    // Null until the first openSettingsWindow. qobject_cast also gives null if the delegate holds
    // a window of another type.
    SettingsWindow* window() { return qobject_cast<SettingsWindow*>(delegate->settingsWindow()); }
};

} // namespace

TEST_F(Window, OpensOnceAndShowsTheSameWindowAgain) {
    // Launching alone builds no window; the factory is only asked on the first open.
    EXPECT_EQ(delegate->settingsWindow(), nullptr) << "made on the first request only";
    ASSERT_TRUE(delegate->statusPopover());
    delegate->statusPopover()->open(std::nullopt);
    ASSERT_TRUE(delegate->statusPopover()->isShown());
    delegate->openSettingsWindow();
    EXPECT_FALSE(delegate->statusPopover()->isShown()) << "the popover closes first";
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->title(), QStringLiteral("Kelo Settings"));
    EXPECT_EQ(window()->size(), QSize(560, 520));
    // Equal minimum and maximum sizes pin the window at 560×520.
    EXPECT_EQ(window()->minimumSize(), window()->maximumSize()) << "not resizable";
    EXPECT_FALSE(window()->flags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window()->flags() & Qt::WindowCloseButtonHint);
    ASSERT_TRUE(window()->rootView()) << "the QML content loaded";

    QQuickItem* root = window()->rootView();
    // Tab 2 is set on the QML root so a later reopen can show that the same root came back, not a
    // fresh one.
    root->setProperty("currentTab", 2);
    SettingsWindow* first = window();
    delegate->openSettingsWindow();
    EXPECT_EQ(window(), first);
    // Closing only hides the window. The delegate keeps it, so the next open shows the same
    // object.
    window()->close(); // the title bar's close button
    EXPECT_FALSE(window()->isVisible());
    delegate->openSettingsWindow();
    EXPECT_EQ(window(), first);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->rootView(), root);
    EXPECT_EQ(root->property("currentTab").toInt(), 2) << "the tab the user left";
    // Three opens and one close, yet the factory ran once.
    EXPECT_EQ(made, 1);
}

TEST_F(Window, ARecordingHoldsTheHotkeysAndTheWindowsKeysUntilItEnds) {
    delegate->openSettingsWindow();
    ASSERT_TRUE(window());
    auto& shortcuts = window()->shortcuts();
    // The Shortcuts tab is made current first, because moving to any other tab ends a recording.
    window()->rootView()->setProperty("currentTab", 1);
    shortcuts.toggleRecording(int(app::HotkeyAction::snapLeftHalf));
    EXPECT_TRUE(delegate->hotkeyManager()->isSuspended());

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sent to the window itself. While recording, the window accepts the press, so it cannot act
    // as one of the window's own keys.
    QCoreApplication::sendEvent(window(), &space);
    EXPECT_TRUE(space.isAccepted()) << "taken by the recording";

    // Another tab ends the recording, as closing the window does.
    window()->rootView()->setProperty("currentTab", 0);
    EXPECT_FALSE(shortcuts.recording());
    // The hotkeys resume only after kHotkeyResumeDelay on the fake clock, not at the moment the
    // recording stops.
    p.clock.advance(ShortcutsSettingsView::kHotkeyResumeDelay);
    EXPECT_FALSE(delegate->hotkeyManager()->isSuspended());

    shortcuts.toggleRecording(int(app::HotkeyAction::snapCenter));
    window()->rootView()->setProperty("currentTab", 1);
    // Hiding ends the recording, just as leaving the tab does.
    window()->hide();
    EXPECT_FALSE(shortcuts.recording());
}

TEST_F(Window, ReopeningReadsLaunchAtLoginAgain) {
    delegate->openSettingsWindow();
    ASSERT_TRUE(window());
    EXPECT_FALSE(window()->general().launchAtLogin());
    window()->hide();
    p.login.enabled = true; // turned on outside Kelo
    delegate->openSettingsWindow();
    EXPECT_TRUE(window()->general().launchAtLogin());

    // And when the General tab comes back.
    window()->rootView()->setProperty("currentTab", 3);
    // Changed while another tab is showing, so only the return to tab 0 can pick up the new value.
    p.login.enabled = false;
    window()->rootView()->setProperty("currentTab", 0);
    EXPECT_FALSE(window()->general().launchAtLogin());
}

// Every key button of the Shortcuts pane draws its whole text (the button's content
// fits the room inside it), also the longest combination a user can record and the
// names other layouts give, and the buttons line up. The suite runs again at scale 2.
TEST_F(Window, EveryKeyButtonHoldsItsWholeTextAndTheButtonsLineUp) {
    // The longest a user can record: four modifiers and the longest key name.
    store.set({51, true, true, true, true}, app::HotkeyAction::snapTopLeft);
    // The French layout names keys differently from the default layout, so the widths are checked
    // against other texts too.
    p.layout.set({test::layouts::fr()});
    delegate->openSettingsWindow();
    ASSERT_TRUE(window());
    window()->rootView()->setProperty("currentTab", 1);

    // Walks the whole item tree depth-first with an explicit stack and collects every item named
    // shortcut-…-keys. It runs afresh on each call so it sees items created after layout.
    auto keyButtons = [&] {
        std::vector<QQuickItem*> out;
        std::vector<QQuickItem*> todo{window()->rootView()};
        while (!todo.empty()) {
            QQuickItem* item = todo.back();
            todo.pop_back();
            if (item->objectName().startsWith("shortcut-") && item->objectName().endsWith("-keys"))
                out.push_back(item);
            for (QQuickItem* child : item->childItems())
                todo.push_back(child);
        }
        return out;
    };
    auto describe = [](QQuickItem* b) {
        return b->objectName().toStdString() + " \"" +
               b->property("text").toString().toStdString() + "\": content " +
               std::to_string(b->property("implicitContentWidth").toDouble()) + " in " +
               std::to_string(b->property("availableWidth").toDouble()) + ", width " +
               std::to_string(b->width());
    };
    // The 0.01 slack absorbs rounding in the widths. Content wider than the room by more than that
    // means the text is cut.
    auto fits = [](QQuickItem* b) {
        return b->property("implicitContentWidth").toDouble() <=
               b->property("availableWidth").toDouble() + 0.01;
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        (void)QTest::qWaitFor([&] { return !keyButtons().empty(); }, 2000);
        const auto buttons = keyButtons();
        // One key button per hotkey action.
        ASSERT_EQ(buttons.size(), app::allHotkeyActions().size());
        // The right edge in scene coordinates, so buttons under different parents compare on one
        // axis.
        auto rightEdge = [](QQuickItem* b) { return b->mapToScene({b->width(), 0}).x(); };
        auto settled = [&] {
            return std::all_of(buttons.begin(), buttons.end(), [&](QQuickItem* b) {
                return fits(b) && rightEdge(b) == rightEdge(buttons.front());
            });
        };
        // Given the time to lay out; each button is then looked at.
        (void)QTest::qWaitFor(settled, 2000);
        for (QQuickItem* b : buttons) {
            EXPECT_TRUE(fits(b)) << describe(b);
            // 76 is the floor the widths keep even when every text is short.
            EXPECT_GE(b->width(), 76) << describe(b);
            EXPECT_EQ(b->width(), buttons.front()->width()) << describe(b);
            EXPECT_EQ(rightEdge(b), rightEdge(buttons.front())) << describe(b);
        }
    };
    check("defaults and the longest combination, on AZERTY");
    // Snap row 4 shows Top Left's stored combination, which proves the longest text is really on
    // screen before the widths are judged.
    ASSERT_EQ(window()->shortcuts().snapRows().value(4).toMap().value("keys").toString(),
              QStringLiteral("Ctrl+Alt+Shift+Super+Backspace"));
    // Recording shows its own text in the button.
    window()->shortcuts().toggleRecording(int(app::HotkeyAction::snapCenter));
    check("recording");
    window()->shortcuts().stopRecording();
    // Without the longest combination the buttons shrink to the texts they show, to
    // no less than 76.
    store.reset(app::HotkeyAction::snapTopLeft);
    check("defaults");
}
