/*
 * Drives the settings panes' view objects against a fake platform, with the key table's defaults
 * registered. Covered are the general pane's gap, lock duration, drag toggles and launch-at-login
 * switch, the clipboard pane's limit and clear action, and the about pane's version line. Each
 * test checks what a pane shows and what it writes back to the shared settings, so that two views
 * of one key stay in step.
 */
#include "settings/AboutSettingsView.h"
#include "settings/ClipboardSettingsView.h"
#include "settings/GeneralSettingsView.h"

#include "platform/SettingKeys.h"

#include "FakePlatform.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace kelo;
using namespace kelo::settings;

namespace {
struct Panes : ::testing::Test {
    test::FakePlatform p;
    // Registering the table's defaults before each test makes panes read 8 pt, 60 s and 200 items
    // while nothing is stored.
    void SetUp() override { registerTableDefaults(p.settings); }
};
} // namespace

TEST_F(Panes, GapTextIsOffOrWholePixelsOfTheStoredGap) {
    GeneralSettingsView view(p.settings, p.login);
    EXPECT_EQ(view.gapText(), QStringLiteral("8 pt")) << "the registered default";
    struct Case {
        QVariant stored;
        const char* text;
    } cases[] = {
        {0.0, "Off"},       {8.0, "8 pt"},           {8.9, "8 pt"},         {0.5, "0 pt"},
        {100.0, "40 pt"},   {-4.0, "Off"},           {std::nan(""), "Off"}, {INFINITY, "40 pt"},
        {-INFINITY, "Off"}, {QString("wide"), "Off"}};
    // The text cuts the gap to whole pixels (8.9 gives 8 pt) and caps it at 40 (100 and infinity
    // give 40 pt). Zero, negatives, NaN and non-numbers show Off. 0.5 shows "0 pt", not Off, so
    // Off is chosen before the value is cut.
    for (const auto& c : cases) {
        p.settings.setValue("edgeGap", c.stored);
        EXPECT_EQ(view.gapText().toStdString(), c.text) << c.stored.toString().toStdString();
    }
}

TEST_F(Panes, TwoViewsOfTheGapMoveTogether) {
    // The popover's slider and this pane's are two readers of one key.
    GeneralSettingsView pane(p.settings, p.login);
    GeneralSettingsView other(p.settings, p.login);
    QSignalSpy spy(&pane, &GeneralSettingsView::edgeGapChanged);
    // The write goes through the shared settings, so the other view is told and its spy counts one
    // change.
    other.setEdgeGap(21);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(pane.edgeGap(), 21);
    EXPECT_EQ(pane.gapText(), QStringLiteral("21 pt"));
    // A write made straight to the settings, outside either view, is seen as well.
    p.settings.setValue("edgeGap", 3.0);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(pane.gapText(), QStringLiteral("3 pt"));
    pane.setEdgeGap(99);
    EXPECT_DOUBLE_EQ(p.settings.doubleValue("edgeGap"), 40) << "stored within the range";
}

TEST_F(Panes, LockDurationDefaultsTo60AndStoresWholeSeconds) {
    GeneralSettingsView view(p.settings, p.login);
    EXPECT_DOUBLE_EQ(view.cleaningDuration(), 60);
    EXPECT_EQ(view.durationText(), QStringLiteral("60 s"));
    QSignalSpy spy(&view, &GeneralSettingsView::cleaningDurationChanged);
    // 135 is kept as a whole number in the store, as the toLongLong check reads it.
    view.setCleaningDuration(135.0);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(p.settingsStore.values.value("cleaningDuration").toLongLong(), 135);
    EXPECT_EQ(view.durationText(), QStringLiteral("135 s"));
    // 1000 lies above the range and shows as its top, 300 s.
    view.setCleaningDuration(1000);
    EXPECT_EQ(view.durationText(), QStringLiteral("300 s"));
}

TEST_F(Panes, DragTogglesWriteTheirKeys) {
    GeneralSettingsView view(p.settings, p.login);
    EXPECT_TRUE(view.dragSnapEnabled());
    view.setDragSnapEnabled(false);
    view.setAdjacentResizeEnabled(false);
    EXPECT_FALSE(p.settings.boolValue("dragSnapEnabled"));
    EXPECT_FALSE(p.settings.boolValue("adjacentResizeEnabled"));
    // The text "true", written straight to the key, reads as on.
    p.settings.setValue("dragSnapEnabled", QStringLiteral("true"));
    EXPECT_TRUE(view.dragSnapEnabled());
}

TEST_F(Panes, LaunchAtLoginFollowsTheDesktopAndSnapsBackWhenRefused) {
    p.login.enabled = true;
    GeneralSettingsView view(p.settings, p.login);
    EXPECT_TRUE(view.launchAtLogin());
    view.setLaunchAtLogin(false);
    EXPECT_FALSE(view.launchAtLogin());
    EXPECT_FALSE(p.login.enabled);

    p.login.refuse = true;
    QSignalSpy spy(&view, &GeneralSettingsView::launchAtLoginChanged);
    view.setLaunchAtLogin(true);
    EXPECT_FALSE(view.launchAtLogin()) << "the toggle returns to what the desktop holds";
    EXPECT_EQ(spy.count(), 1) << "told again, so a switch that moved goes back";
    // The view passes each request to the login fake, which records false and then the refused
    // true.
    EXPECT_EQ(p.login.requests, (std::vector<bool>{false, true}));

    // Removed or added elsewhere: seen when the pane comes on screen again.
    p.login.enabled = true;
    view.refreshLaunchAtLogin();
    EXPECT_TRUE(view.launchAtLogin());
}

TEST_F(Panes, ClipboardLimitDefaultsTo200AndClearReportsFailure) {
    int clears = 0;
    bool succeed = true;
    // The clear callback counts its calls and answers whether clearing succeeded.
    ClipboardSettingsView view(p.settings, [&] {
        ++clears;
        return succeed;
    });
    EXPECT_TRUE(view.enabled());
    EXPECT_DOUBLE_EQ(view.limit(), 200);
    EXPECT_EQ(view.limitText(), QStringLiteral("200 items"));
    view.setLimit(650);
    EXPECT_EQ(p.settingsStore.values.value("clipboardLimit").toLongLong(), 650);
    // A stored 0 is no usable limit, so the default 200 is shown.
    p.settings.setValue("clipboardLimit", 0);
    EXPECT_EQ(view.limitText(), QStringLiteral("200 items"));
    view.setEnabled(false);
    EXPECT_FALSE(view.enabled());
    EXPECT_EQ(view.limitText(), QStringLiteral("200 items")) << "still shown while off";

    view.setConfirmClear(true);
    // Clearing drops the confirm state and sets clearFailed from the callback's answer. A later
    // success clears the failure again.
    view.clearHistory();
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(view.confirmClear());
    EXPECT_FALSE(view.clearFailed());
    succeed = false;
    view.clearHistory();
    EXPECT_TRUE(view.clearFailed());
    succeed = true;
    view.clearHistory();
    EXPECT_FALSE(view.clearFailed());
}

TEST(AboutPane, VersionLineFallsBackForMissingValues) {
    struct Case {
        QVariant version, build;
        const char* line;
    } cases[] = {
        {QString("0.1.0"), QString("7"), "Version 0.1.0 (7)"},
        {QVariant(), QVariant(), "Version 1.0 (1)"},
        {QString(""), QString("  "), "Version 1.0 (1)"},
        {42, 3.5, "Version 1.0 (1)"},
        {QString("2.0"), QVariant(), "Version 2.0 (1)"},
    };
    // The static versionText falls back on its own for each part: 1.0 for the version and 1 for
    // the build when the value is missing, empty, blank or not text.
    for (const auto& c : cases)
        EXPECT_EQ(AboutSettingsView::versionText(c.version, c.build).toStdString(), c.line);
    AboutSettingsView about;
    EXPECT_TRUE(about.versionText().startsWith(QStringLiteral("Version ")));
    EXPECT_NE(about.versionText(), QStringLiteral("Version 1.0 (1)"))
        << "the build's own version, not the fallback";
}
