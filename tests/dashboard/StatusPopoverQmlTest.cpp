// The dashboard's views on the fakes, drawn offscreen: they load without
// errors, show the sample's figures and act on the services.

#include "FakePlatform.h"

#include "dashboard/DashboardQml.h"
#include "dashboard/InsightsTileModel.h"
#include "dashboard/MonitorControlService.h"
#include "dashboard/MotionClock.h"
#include "dashboard/StatusPopoverView.h"
#include "dashboard/SystemMonitor.h"
#include "dashboard/WorkflowInsightsService.h"
#include "dashboard/WorkspacesTileState.h"

#include "store/Persistence.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>

#include <gtest/gtest.h>

#include <deque>

using namespace kelo;
using namespace dashboard;

namespace {

// Builds one QGuiApplication for the whole test process on first call and never deletes it. The
// environment is set before construction so the offscreen platform and the software Quick renderer
// are used. argc and argv are static because QGuiApplication needs them to stay valid for its
// lifetime.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "test_dashboard";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        return new QGuiApplication(argc, argv);
    }();
    return *instance;
}

// Runs sampling work and its main-thread delivery at once on the caller. A sample is therefore
// taken and published inside the call that triggers it, and no thread has to be stopped.
class InlineQueue final : public SampleQueue {
public:
    void run(std::function<void()> work) override { work(); }
    void deliver(std::function<void()> onMain) override { onMain(); }
    void stop() override {}
};

struct PopoverQml : ::testing::Test {
    test::FakePlatform p;
    std::vector<std::string> calls;
    std::unique_ptr<SystemMonitor> monitor;
    std::unique_ptr<MonitorControlService> controls;
    std::unique_ptr<StatusPopoverView> view;
    QTemporaryDir dir;
    std::unique_ptr<store::Persistence> persistence;
    std::unique_ptr<WorkspaceService> workspaces;
    std::unique_ptr<WorkspacesTileState> workspacesTile;
    std::unique_ptr<WorkflowInsightsService> insights;
    std::unique_ptr<InsightsTileModel> insightsTile;
    QQmlEngine* engine = nullptr;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    QStringList warnings;

    void SetUp() override {
        app();
        // The first two totals sum to 73 out of 1000, which the System tab shows as 7.3% and the
        // ring rounds to 7.
        p.counters.cpuReading =
            platform::CpuReading{{70, 3, 927, 0}, {{0, {40, 0, 460, 0}}, {1, {30, 3, 467, 0}}}};
        p.counters.physical = 16ull << 30;
        // Used memory is total less free less cached: 16 - 6 - 4 = 6 GiB, which is 37.5 % and is
        // shown as 38.
        platform::MemoryReading m;
        m.total = 16ull << 30;
        m.free = 6ull << 30;
        m.cached = 4ull << 30;
        m.swapTotal = 2ull << 30;
        m.swapFree = 1ull << 30;
        p.counters.memoryReading = m;
        // 5 GiB kept for root: 75 GiB used of the 95 a user could fill.
        p.counters.space = platform::DiskSpace{100ull << 30, 25ull << 30, 20ull << 30};
        p.audio.state = platform::AudioOutputState{0.6, false, true};
        monitor =
            std::make_unique<SystemMonitor>(p.clock, p.counters, std::make_unique<InlineQueue>());
        controls = std::make_unique<MonitorControlService>(p.audio, p.backlightDevice);
        StatusPopoverView::Actions a;
        a.dismissPopover = [this] { calls.push_back("dismiss"); };
        a.quit = [this] { calls.push_back("quit"); };
        view = std::make_unique<StatusPopoverView>(p.settings, p.clock, p.host, a);

        // The fake wall clock starts at noon so that usage added from 11:00 falls on the same day.
        QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);
        p.clock.wallStart = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(noon.toMSecsSinceEpoch()));
        // The store lives in a fresh temporary directory, so each test starts with no workspaces
        // and no usage.
        persistence = std::make_unique<store::Persistence>(
            store::Persistence::Options{dir.filePath("Kelo"), {}});
        workspaces = std::make_unique<WorkspaceService>(&persistence->context(), &p);
        workspacesTile = std::make_unique<WorkspacesTileState>(*workspaces, p.clock);
        insights = std::make_unique<WorkflowInsightsService>(&persistence->context(), &p.apps);
        insightsTile = std::make_unique<InsightsTileModel>(*insights);
        insightsTile->setSwitcherKeys(QString::fromUtf8("Ctrl+Alt+Super+Space"));
    }
    // Seven activations a minute apart from 11:00, alternating between two
    // apps (six switches), then the editor until noon.
    void addUsage() {
        auto& ctx = persistence->context();
        QDateTime t(QDate(2026, 3, 10), QTime(11, 0), Qt::LocalTime);
        std::optional<QString> previous;
        for (int i = 0; i < 7; ++i) {
            QString id = i % 2 ? "mail" : "editor";
            // Each event records the app before it, so events 1 to 6 each record a switch.
            auto e =
                std::make_unique<store::AppUsageEvent>(id, i % 2 ? "Mail" : "Editor", previous);
            e->setTimestamp(t.addSecs(60 * i));
            ctx.insert(std::move(e));
            previous = id;
        }
        // The events are saved and the service refreshed so the insights tile sees them without
        // waiting.
        ctx.save();
        insights->refresh();
    }
    // The loaded item is deleted first, then the window, then the engine that created the item, so
    // nothing made by the engine outlives it.
    void TearDown() override {
        delete root;
        window.reset();
        delete engine;
    }

    void load() {
        engine = new QQmlEngine;
        // Every QML warning is kept so that tests can require an empty list at their end.
        QObject::connect(engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const auto& e : list)
                warnings << e.toString();
        });
        installDashboardQml(*engine->rootContext(), p.clock);
        QQmlComponent component(engine, statusPopoverViewUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The view objects are passed as initial properties, so they are set while the component
        // is being created rather than after it.
        QObject* made = component.createWithInitialProperties(
            {{"view", QVariant::fromValue<QObject*>(view.get())},
             {"monitor", QVariant::fromValue<QObject*>(monitor.get())},
             {"controls", QVariant::fromValue<QObject*>(controls.get())},
             {"workspaces", QVariant::fromValue<QObject*>(workspacesTile.get())},
             {"insights", QVariant::fromValue<QObject*>(insightsTile.get())}});
        // The root must be a QQuickItem to be parented into the window's content item; a failed
        // cast stops the load here.
        root = qobject_cast<QQuickItem*>(made);
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        // The fixed 380 by 600 size is what the footer-fitting and help-placement tests measure
        // against.
        window->resize(380, 600);
        root->setParentItem(window->contentItem());
        window->show();
    }
    template <typename T = QQuickItem> T* find(const char* name) {
        // findChild searches QObject children by objectName, which misses items that are only
        // visual children; items() covers those.
        return root->findChild<T*>(name);
    }
    // Repeaters' items are visual children only: walk the item tree.
    static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
        // Depth-first, each parent before its children, so the matches come in item-tree order.
        if (item->objectName() == name)
            out << item;
        for (QQuickItem* c : item->childItems())
            collect(c, name, out);
    }
    QList<QQuickItem*> items(const char* name) {
        QList<QQuickItem*> out;
        collect(root, QString::fromUtf8(name), out);
        return out;
    }
    QString textIn(QQuickItem* item, const char* child) {
        auto found = QList<QQuickItem*>();
        collect(item, QString::fromUtf8(child), found);
        // Empty when nothing below the item carries the child name; otherwise the text of the
        // first match.
        return found.isEmpty() ? QString() : found.front()->property("text").toString();
    }
    std::string textOf(const char* parent, const char* child) {
        auto* p = find<QObject>(parent);
        // A missing item yields a "<no name>" marker instead of a null dereference, so the failed
        // expectation names what was absent.
        if (!p)
            return "<no " + std::string(parent) + ">";
        auto* c = p->findChild<QObject*>(child);
        return c ? c->property("text").toString().toStdString() : "<no " + std::string(child) + ">";
    }
    void settle() {
        // Several passes let deliveries and binding updates queued by the previous pass run;
        // nothing here waits on time.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// The uptime is no field of the sample, yet the chip shows it as of the sample
// drawn last: it moves on with the samples while the popover is open.
TEST_F(PopoverQml, TheUptimeChipMovesOnWithEverySampleDrawn) {
    load();
    monitor->start();
    settle();
    // The fake's 3725 s uptime is 1 h 2 min 5 s, shown as 1h 02m.
    EXPECT_EQ(textOf("uptimeChip", "chipText"), "1h 02m");
    p.host.uptime = 3725 + 60;
    EXPECT_EQ(textOf("uptimeChip", "chipText"), "1h 02m") << "changes only with a redraw";
    p.clock.advance(std::chrono::milliseconds(600)); // the second sample
    settle();
    EXPECT_EQ(textOf("uptimeChip", "chipText"), "1h 03m");
    // 90061 s is 1 day, 1 h, 1 min and 1 s; once a day is shown, the minutes lose their leading
    // zero.
    p.host.uptime = 90061;
    p.clock.advance(std::chrono::milliseconds(2000));
    settle();
    EXPECT_EQ(textOf("uptimeChip", "chipText"), "1d 1h 1m");
}

TEST_F(PopoverQml, OverviewShowsTheRingsOfOneSampleAndTheFooter) {
    load();
    monitor->start();
    settle();
    // 73 busy ticks of 1000 is 7.3 %, which the ring draws rounded as 7.
    EXPECT_EQ(textOf("cpuRing", "ringValue"), "7");
    EXPECT_EQ(textOf("memoryRing", "ringValue"), "38"); // 6 of 16 GiB: neither free nor cached
    // 75 GiB used of 95 is 78.9 %, rounded to 79.
    EXPECT_EQ(textOf("diskRing", "ringValue"), "79");
    EXPECT_EQ(find<QObject>("hostLine")->property("text").toString(), "studio");
    EXPECT_EQ(textOf("uptimeChip", "chipText"), "1h 02m");
    // The footer has no room for the whole name: the version stays, whole,
    // and what the chip shows fits it uncut.
    EXPECT_EQ(textOf("osChip", "chipText"), "Debian GNU/\u2026 12");
    auto* osText = find<QObject>("osChip")->findChild<QQuickItem*>("chipText");
    // The chip's text needs no more width than the chip gives it, so the item itself cuts nothing
    // further.
    EXPECT_LE(osText->implicitWidth(), osText->width());
    auto* tile = find("monitorControlsTile");
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isVisible());
    auto* volume = find<QObject>("volumeSlider");
    ASSERT_TRUE(volume);
    // The slider shows the fake's 0.6 volume, read when the controls were built in SetUp.
    EXPECT_DOUBLE_EQ(volume->property("value").toDouble(), 0.6);
    EXPECT_FALSE(find("batteryTile")->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

    QTest::qWait(400); // the tab's fade-in
    QImage frame = window->grabWindow();
    // The frame is saved to the temp directory for viewing only; nothing compares it.
    frame.save(QStringLiteral("%1/dashboard-overview.png").arg(QDir::tempPath()));
}

TEST_F(PopoverQml, TabsShowTheirTilesAndTheChoiceIsStored) {
    load();
    monitor->start();
    settle();
    // Index 1 is stored in the settings store as the raw text "system".
    view->setTabIndex(1);
    settle();
    EXPECT_EQ(p.settingsStore.values.value("popoverTab").toString(), "system");
    EXPECT_EQ(textOf("processorTile", "tileValue"), "7.3%");
    EXPECT_EQ(textOf("memoryTile", "tileValue"), "6.0 GB / 16 GB");
    // Storage counts 75 of the whole 100 GB, unlike the ring, which counts against only the 95 a
    // user can fill.
    EXPECT_EQ(textOf("storageTile", "tileValue"), "75 GB / 100 GB");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    QTest::qWait(400);
    QImage frame = window->grabWindow();
    frame.save(QStringLiteral("%1/dashboard-system.png").arg(QDir::tempPath()));
}

TEST_F(PopoverQml, NoSoundAndNoBacklightLeaveNoTile) {
    // The volume is cleared and read again before load(), and SetUp gives the fake backlight no
    // level, so neither control has a value.
    p.audio.state.reset();
    controls->refreshVolume();
    load();
    EXPECT_FALSE(find("monitorControlsTile")->isVisible());
}

TEST_F(PopoverQml, TheWorkspaceTabSavesNamesShowsFocusAndSetsTheGap) {
    p.settings.setValue("edgeGap", 8.9);
    p.settings.setValue("popoverTab", "productivity");
    // A single 1440 by 900 screen and one editor window give the workspace service something to
    // save.
    p.screenList.setSingle(1440, 900);
    p.apps.apps = {{100, "editor", "Editor"}};
    p.windowSystem.add({1, 100, "Editor", "doc", {0, 0, 400, 300}});
    load();
    settle();
    auto* empty = find("workspacesEmpty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(find("insightsTile")->isVisible()); // no usage today
    // 8.9 is shown as 8, truncated rather than rounded.
    EXPECT_EQ(textOf("windowGapTile", "tileValue"), "8 pt");

    workspacesTile->startNaming();
    // startNaming posts its focus request on the fake clock; runPosted delivers it.
    p.clock.runPosted();
    settle();
    EXPECT_FALSE(empty->isVisible());
    auto* field = find<QQuickItem>("workspaceNameField");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->property("text").toString(), "Workspace 1");
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_FALSE(workspacesTile->nameFocused()); // the view took the focus request
    workspacesTile->commitName();
    settle();
    ASSERT_EQ(workspaces->count(), 1);
    auto rows = items("workspaceRow");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(textIn(rows.front(), "workspaceName"), "Workspace 1");
    EXPECT_FALSE(field->isVisible());

    // The slider stores the gap at once, limited to whole points in 0...40.
    auto* slider = find<QObject>("gapSlider");
    ASSERT_TRUE(slider);
    // The slider works in 0...1 over the 40-point range: 8.9 pt sits at 8.9/40, and moving it to
    // 0.3 stores 0.3 × 40 = 12.
    EXPECT_DOUBLE_EQ(slider->property("value").toDouble(), 8.9 / 40);
    QMetaObject::invokeMethod(slider, "moved", Q_ARG(double, 0.3));
    EXPECT_EQ(p.settings.doubleValue("edgeGap"), 12);
    settle();
    EXPECT_EQ(textOf("windowGapTile", "tileValue"), "12 pt");
    // NaN stores 0, which the tile shows as Off; 55 is clamped to the maximum of 40.
    view->setEdgeGap(std::numeric_limits<double>::quiet_NaN());
    settle();
    EXPECT_EQ(p.settings.doubleValue("edgeGap"), 0);
    EXPECT_EQ(textOf("windowGapTile", "tileValue"), "Off");
    view->setEdgeGap(55);
    EXPECT_EQ(p.settings.doubleValue("edgeGap"), 40);

    addUsage();
    settle();
    EXPECT_TRUE(find("insightsTile")->isVisible());
    // One row for each of the two apps used, editor and mail.
    EXPECT_EQ(items("usageRow").size(), 2);
    auto* suggestion = find("suggestionRow");
    ASSERT_TRUE(suggestion);
    EXPECT_TRUE(suggestion->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    QTest::qWait(400);
    window->grabWindow().save(QStringLiteral("%1/dashboard-workspace.png").arg(QDir::tempPath()));
}

TEST_F(PopoverQml, BetweenSamplesNothingIsDrawnOnceTheValuesHaveArrived) {
    load();
    monitor->start();
    settle();
    // The tab's fade-in is the one motion of its own: it runs once, on show.
    auto* tab = find<QObject>("tabContent")->property("item").value<QQuickItem*>();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->opacity() == 1; }));
    auto* motion = qobject_cast<MotionClock*>(
        engine->rootContext()->contextProperty("Motion").value<QObject*>());
    ASSERT_TRUE(motion);
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });

    // The next sample finds the processor busier: the ring eases to it.
    p.counters.cpuReading =
        platform::CpuReading{{570, 3, 1427, 0}, {{0, {290, 0, 710, 0}}, {1, {280, 3, 717, 0}}}};
    // Against the first sample, the totals moved by 500 busy ticks out of 1000, so the ring eases
    // from 7 % toward 50 %.
    p.clock.advance(SystemMonitor::kInterval);
    EXPECT_TRUE(motion->isRunning());
    // Fifteen frame steps on the fake clock, each with a short real wait so a frame can swap,
    // cover the easing, after which MotionClock must be idle.
    for (int i = 0; i < 15; ++i) {
        p.clock.advance(MotionClock::kFrameInterval);
        QTest::qWait(10);
    }
    EXPECT_GT(frames, 1) << "the ring moved in steps";
    EXPECT_FALSE(motion->isRunning());

    frames = 0;
    // With the ring settled and no new sample, no frame may be swapped during 600 ms.
    QTest::qWait(600);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(PopoverQml, HelpShowsUnderItsControlAndOverItWhereTheWindowEnds) {
    load();
    settle();
    // Each help's bubble, with the control it belongs to, before any shows.
    QList<QQuickItem*> bubbles = items("helpTip");
    ASSERT_EQ(bubbles.size(), 4); // the mute button and the three footer buttons
    int below = 0, above = 0;
    for (QQuickItem* bubble : bubbles) {
        QQuickItem* tip = bubble->parentItem();
        // show is invoked on the tip, which was each bubble's parent before anything showed; after
        // showing, the bubble is reparented to the window's content item.
        ASSERT_TRUE(QMetaObject::invokeMethod(tip, "show"));
        EXPECT_TRUE(bubble->isVisible());
        // Drawn in the window's own layer, above every tile.
        EXPECT_EQ(bubble->parentItem(), window->contentItem());
        const QRectF control = tip->mapRectToItem(window->contentItem(), tip->boundingRect());
        const QRectF shown(bubble->position(), bubble->size());
        // A bubble may not cover its control, and it must stay inside the window on the left,
        // right and bottom.
        EXPECT_FALSE(shown.intersects(control));
        EXPECT_GE(shown.left(), 0);
        EXPECT_LE(shown.right(), window->width());
        EXPECT_LE(shown.bottom(), window->height());
        (shown.top() >= control.bottom() ? below : above)++;
    }
    EXPECT_EQ(below, 1); // the mute button's, over nothing of its tile's header
    EXPECT_EQ(above, 3); // the footer's have no room below
}

} // namespace
