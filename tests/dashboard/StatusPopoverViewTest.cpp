/*
 * Tests StatusPopoverView alone on FakePlatform: how it reads and stores the chosen tab, its
 * header and footer texts, and the actions it forwards. make() wires each action to append its
 * name to calls, and the cleaning action also records its duration. Tests can therefore check
 * which actions ran and in what order, while the fake clock drives the delayed cleaning start.
 */
#include "FakePlatform.h"

#include "dashboard/StatusPopoverView.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace std::chrono_literals;
using dashboard::PopoverTab;
using dashboard::StatusPopoverView;

namespace {

struct PopoverView : ::testing::Test {
    test::FakePlatform p;
    std::vector<std::string> calls;
    std::vector<int> cleaningStarts;
    std::unique_ptr<StatusPopoverView> view;

    void make() {
        StatusPopoverView::Actions a;
        a.dismissPopover = [this] { calls.push_back("dismiss"); };
        a.startCleaningMode = [this](int s) {
            calls.push_back("cleaning");
            cleaningStarts.push_back(s);
        };
        a.openSettingsWindow = [this] { calls.push_back("settings"); };
        a.quit = [this] { calls.push_back("quit"); };
        view = std::make_unique<StatusPopoverView>(p.settings, p.clock, p.host, a);
    }
};

TEST_F(PopoverView, TabIsReadFromTheSettingsAndWrittenAsItsRawText) {
    struct {
        const char* stored;
        PopoverTab tab;
    } cases[] = {{nullptr, PopoverTab::overview},
                 {"system", PopoverTab::system},
                 {"productivity", PopoverTab::productivity},
                 {"Productivity", PopoverTab::overview}};
    // Only the exact lower-case names map. A missing value and the capitalised "Productivity" both
    // fall back to overview, and the loop ends with that unknown text still stored.
    for (const auto& c : cases) {
        p.settingsStore.values.clear();
        if (c.stored)
            p.settings.setValue("popoverTab", c.stored);
        make();
        EXPECT_EQ(view->tab(), c.tab) << (c.stored ? c.stored : "missing");
    }
    // An unknown text stays stored until a tab is picked.
    EXPECT_EQ(p.settingsStore.values.value("popoverTab").toString(), "Productivity");
    int changes = 0;
    QObject::connect(view.get(), &StatusPopoverView::tabChanged, [&] { ++changes; });
    // Picking index 2 writes "productivity" and emits tabChanged once.
    view->setTabIndex(2);
    EXPECT_EQ(p.settingsStore.values.value("popoverTab").toString(), "productivity");
    EXPECT_EQ(changes, 1);
    view->setTabIndex(7); // out of range: nothing
    EXPECT_EQ(view->tab(), PopoverTab::productivity);
    // Another window's change shows too.
    p.settings.setValue("popoverTab", "system");
    EXPECT_EQ(view->tabIndex(), 1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(view->tabTitles(), (QStringList{"Overview", "System", "Workspace"}));
}

TEST_F(PopoverView, HeaderAndFooterTexts) {
    p.host.host = "MacBook-Pro.local";
    p.host.uptime = 90061;
    make();
    // The ".local" suffix of the host name is dropped.
    EXPECT_EQ(view->hostName(), "MacBook-Pro");
    EXPECT_EQ(view->osVersionText(), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(view->uptimeText(), "1d 1h 1m");
    p.host.uptime = 90061 + 60;
    EXPECT_EQ(view->uptimeText(), "1d 1h 2m"); // computed at every redraw
}

TEST_F(PopoverView, CleaningClosesAtOnceAndStartsLaterWithTheDurationLimited) {
    struct {
        std::optional<QVariant> stored;
        int seconds;
    } cases[] = {{std::nullopt, 60},
                 {5, 15},
                 {0, 15},
                 {-20, 15},
                 {300, 300},
                 {1000, 300},
                 {QString("x"), 15},
                 {QString("120"), 120}};
    // A missing value gives 60. Stored values are clamped to 15...300, a text that is not a number
    // counts as 15, and a numeric text is read as its number.
    for (const auto& c : cases) {
        p.settingsStore.values.clear();
        if (c.stored)
            p.settings.setValue("cleaningDuration", *c.stored);
        make();
        calls.clear();
        cleaningStarts.clear();
        view->startCleaningMode();
        EXPECT_EQ(calls, (std::vector<std::string>{"dismiss"}));
        p.settings.setValue("cleaningDuration", 200); // read before the delay
        // The start fires exactly 300 ms after the popover is dismissed, not at 299 ms.
        p.clock.advance(299ms);
        EXPECT_TRUE(cleaningStarts.empty());
        p.clock.advance(1ms);
        EXPECT_EQ(cleaningStarts, std::vector<int>{c.seconds});
    }
}

TEST_F(PopoverView, TwoQuickPressesStartTwiceAndSettingsAndQuitAct) {
    make();
    view->startCleaningMode();
    // A second press 100 ms after the first still starts again. Each press schedules its own
    // start, and 400 ms more lets both fire.
    p.clock.advance(100ms);
    view->startCleaningMode();
    p.clock.advance(400ms);
    EXPECT_EQ(cleaningStarts.size(), 2u);
    calls.clear();
    view->openSettingsWindow();
    view->quit();
    // Opening settings dismisses the popover first; quit adds no dismiss.
    EXPECT_EQ(calls, (std::vector<std::string>{"dismiss", "settings", "quit"}));
}

} // namespace
