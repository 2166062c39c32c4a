// The dashboard's views on the fakes, drawn offscreen: they load without
// errors, show the sample's figures and act on the services.

#include "FakePlatform.h"

#include "dashboard/DashboardQml.h"
#include "dashboard/MonitorControlService.h"
#include "dashboard/StatusPopoverView.h"
#include "dashboard/SystemMonitor.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <iostream>

#include <gtest/gtest.h>

#include <deque>

using namespace kelo;
using namespace dashboard;

namespace {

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
    QQmlEngine* engine = nullptr;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    QStringList warnings;

    void SetUp() override {
        app();
        p.counters.cpuReading =
            platform::CpuReading{{70, 3, 927, 0}, {{0, {40, 0, 460, 0}}, {1, {30, 3, 467, 0}}}};
        p.counters.physical = 16ull << 30;
        platform::MemoryReading m;
        m.total = 16ull << 30;
        m.free = 6ull << 30;
        m.cached = 4ull << 30;
        m.swapTotal = 2ull << 30;
        m.swapFree = 1ull << 30;
        p.counters.memoryReading = m;
        p.counters.space = platform::DiskSpace{100ull << 30, 25ull << 30};
        p.audio.state = platform::AudioOutputState{0.6, false, true};
        monitor =
            std::make_unique<SystemMonitor>(p.clock, p.counters, std::make_unique<InlineQueue>());
        controls = std::make_unique<MonitorControlService>(p.audio, p.backlightDevice);
        StatusPopoverView::Actions a;
        a.dismissPopover = [this] { calls.push_back("dismiss"); };
        a.quit = [this] { calls.push_back("quit"); };
        view = std::make_unique<StatusPopoverView>(p.settings, p.clock, p.host, a);
    }
    void TearDown() override {
        delete root;
        window.reset();
        delete engine;
    }

    void load() {
        engine = new QQmlEngine;
        QObject::connect(engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const auto& e : list)
                warnings << e.toString();
        });
        installDashboardQml(*engine);
        QQmlComponent component(engine, kStatusPopoverViewUrl);
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        QObject* made = component.createWithInitialProperties(
            {{"view", QVariant::fromValue<QObject*>(view.get())},
             {"monitor", QVariant::fromValue<QObject*>(monitor.get())},
             {"controls", QVariant::fromValue<QObject*>(controls.get())}});
        root = qobject_cast<QQuickItem*>(made);
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        window->resize(380, 600);
        root->setParentItem(window->contentItem());
        window->show();
    }
    template <typename T = QQuickItem> T* find(const char* name) {
        return root->findChild<T*>(name);
    }
    std::string textOf(const char* parent, const char* child) {
        auto* p = find<QObject>(parent);
        if (!p)
            return "<no " + std::string(parent) + ">";
        auto* c = p->findChild<QObject*>(child);
        return c ? c->property("text").toString().toStdString() : "<no " + std::string(child) + ">";
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(PopoverQml, OverviewShowsTheRingsOfOneSampleAndTheFooter) {
    load();
    monitor->start();
    settle();
    EXPECT_EQ(textOf("cpuRing", "ringValue"), "7");
    EXPECT_EQ(textOf("memoryRing", "ringValue"), "38"); // 6 of 16 GiB: neither free nor cached
    EXPECT_EQ(textOf("diskRing", "ringValue"), "75");
    EXPECT_EQ(find<QObject>("hostLine")->property("text").toString(), "studio");
    EXPECT_EQ(textOf("uptimeChip", "chipText"), "1h 02m");
    EXPECT_EQ(textOf("osChip", "chipText"), "Debian GNU/Linux 12 (bookworm)");
    auto* tile = find("monitorControlsTile");
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isVisible());
    auto* volume = find<QObject>("volumeSlider");
    ASSERT_TRUE(volume);
    EXPECT_DOUBLE_EQ(volume->property("value").toDouble(), 0.6);
    EXPECT_FALSE(find("batteryTile")->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

    QTest::qWait(400); // the tab's fade-in
    QImage frame = window->grabWindow();
    frame.save(QStringLiteral("%1/dashboard-overview.png").arg(QDir::tempPath()));
}

TEST_F(PopoverQml, TabsShowTheirTilesAndTheChoiceIsStored) {
    load();
    monitor->start();
    settle();
    view->setTabIndex(1);
    settle();
    EXPECT_EQ(p.settingsStore.values.value("popoverTab").toString(), "system");
    EXPECT_EQ(textOf("processorTile", "tileValue"), "7.3%");
    EXPECT_EQ(textOf("memoryTile", "tileValue"), "6.0 GB / 16 GB");
    EXPECT_EQ(textOf("storageTile", "tileValue"), "75 GB / 100 GB");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    QTest::qWait(400);
    QImage frame = window->grabWindow();
    frame.save(QStringLiteral("%1/dashboard-system.png").arg(QDir::tempPath()));
}

TEST_F(PopoverQml, NoSoundAndNoBacklightLeaveNoTile) {
    p.audio.state.reset();
    controls->refreshVolume();
    load();
    EXPECT_FALSE(find("monitorControlsTile")->isVisible());
}

} // namespace
