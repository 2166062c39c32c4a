#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowFactory.h"

#include "app/AppDelegate.h"
#include "app/KeloApp.h"

#include "FakePlatform.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::settings;

namespace {

struct Window : ::testing::Test {
    test::FakePlatform p;
    app::ShortcutStore store{p.settings};
    int made = 0;
    std::unique_ptr<app::AppDelegate> delegate;

    void SetUp() override {
        app::KeloApp::registerDefaults(p.settings);
        p.screenList.setSingle(1920, 1080);
        app::AppDelegate::Services services;
        services.shortcuts = &store;
        auto factory = settingsWindowFactory();
        services.settingsWindow = [this, factory](const auto& request) {
            ++made;
            return factory(request);
        };
        delegate = std::make_unique<app::AppDelegate>(p, services);
        delegate->applicationDidFinishLaunching();
        p.clock.runPosted();
    }
    SettingsWindow* window() { return qobject_cast<SettingsWindow*>(delegate->settingsWindow()); }
};

} // namespace

TEST_F(Window, OpensOnceAndShowsTheSameWindowAgain) {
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
    EXPECT_EQ(window()->minimumSize(), window()->maximumSize()) << "not resizable";
    EXPECT_FALSE(window()->flags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window()->flags() & Qt::WindowCloseButtonHint);
    ASSERT_TRUE(window()->rootView()) << "the QML content loaded";

    QQuickItem* root = window()->rootView();
    root->setProperty("currentTab", 2);
    SettingsWindow* first = window();
    delegate->openSettingsWindow();
    EXPECT_EQ(window(), first);
    window()->close(); // the title bar's close button
    EXPECT_FALSE(window()->isVisible());
    delegate->openSettingsWindow();
    EXPECT_EQ(window(), first);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->rootView(), root);
    EXPECT_EQ(root->property("currentTab").toInt(), 2) << "the tab the user left";
    EXPECT_EQ(made, 1);
}

TEST_F(Window, ARecordingHoldsTheHotkeysAndTheWindowsKeysUntilItEnds) {
    delegate->openSettingsWindow();
    ASSERT_TRUE(window());
    auto& shortcuts = window()->shortcuts();
    window()->rootView()->setProperty("currentTab", 1);
    shortcuts.toggleRecording(int(app::HotkeyAction::snapLeftHalf));
    EXPECT_TRUE(delegate->hotkeyManager()->isSuspended());

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(window(), &space);
    EXPECT_TRUE(space.isAccepted()) << "taken by the recording";

    // Another tab ends the recording, as closing the window does.
    window()->rootView()->setProperty("currentTab", 0);
    EXPECT_FALSE(shortcuts.recording());
    p.clock.advance(ShortcutsSettingsView::kHotkeyResumeDelay);
    EXPECT_FALSE(delegate->hotkeyManager()->isSuspended());

    shortcuts.toggleRecording(int(app::HotkeyAction::snapCenter));
    window()->rootView()->setProperty("currentTab", 1);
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
    p.login.enabled = false;
    window()->rootView()->setProperty("currentTab", 0);
    EXPECT_FALSE(window()->general().launchAtLogin());
}
