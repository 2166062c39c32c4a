// The popover host's part in the dashboard: what opening and closing start
// and stop, and where the footer's buttons lead.

#include "app/AppDelegate.h"
#include "app/KeloApp.h"

#include "FakePlatform.h"

#include "store/Persistence.h"

#include <QTemporaryDir>

#include <QQuickItem>

#include <gtest/gtest.h>

#include <deque>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::app;

namespace {

// Sampler queue that holds background work until drain is called, so the test decides when a
// sample runs. deliver runs the main-thread part at once. stop drops everything pending, which is
// why the queue is empty once the popover closes.
class HeldQueue final : public dashboard::SampleQueue {
public:
    std::deque<std::function<void()>> items;
    void run(std::function<void()> work) override { items.push_back(std::move(work)); }
    void deliver(std::function<void()> onMain) override { onMain(); }
    void stop() override { items.clear(); }
    void drain() {
        while (!items.empty()) {
            // Each item is moved out and popped before it runs, so any work it queues is run by
            // the same loop.
            auto w = std::move(items.front());
            items.pop_front();
            w();
        }
    }
};

// Delegate whose hotkey and drag setup do nothing and whose footer hooks only record what
// happened: calls keeps the order they were reached, and cleaning keeps the seconds passed in.
class FooterDelegate : public AppDelegate {
public:
    using AppDelegate::AppDelegate;
    std::vector<std::string> calls;
    std::vector<int> cleaning;

protected:
    void setupHotkeys() override {}
    void setupDragController() override {}
    void startCleaningMode(int seconds) override {
        calls.push_back("cleaning");
        cleaning.push_back(seconds);
    }
    void openSettingsWindow() override { calls.push_back("settings"); }
    void quitApplication() override { calls.push_back("quit"); }
};

struct DashboardHost : ::testing::Test {
    test::FakePlatform p;
    // Points into the queue that monitor owns once SetUp moves it in. It stays valid only while
    // monitor lives.
    HeldQueue* queue = nullptr;
    std::unique_ptr<dashboard::SystemMonitor> monitor;
    std::unique_ptr<dashboard::MonitorControlService> controls;
    // dataDir must exist before persistence opens its store under it, and insights and workspaces
    // take persistence's context. delegate, declared last, is destroyed first, before the services
    // it points to.
    QTemporaryDir dataDir;
    store::Persistence persistence{{dataDir.filePath("Kelo"), {}}};
    dashboard::WorkflowInsightsService insights{&persistence.context(), &p.apps};
    dashboard::WorkspaceService workspaces{&persistence.context(), &p};
    std::unique_ptr<FooterDelegate> delegate;

    void SetUp() override {
        // Defaults are registered before launch so that the delegate's settings reads find values.
        KeloApp::registerDefaults(p.settings);
        p.screenList.setSingle(1440, 900);
        // The first test expects 20 percent CPU from this reading after one drained sample.
        p.counters.cpuReading = platform::CpuReading{{10, 10, 80, 0}, {}};
        auto q = std::make_unique<HeldQueue>();
        queue = q.get();
        monitor = std::make_unique<dashboard::SystemMonitor>(p.clock, p.counters, std::move(q));
        controls = std::make_unique<dashboard::MonitorControlService>(p.audio, p.backlightDevice);
        // Services holds only raw pointers; the fixture keeps the owners alive.
        AppDelegate::Services s;
        s.monitor = monitor.get();
        s.controls = controls.get();
        s.insights = &insights;
        s.workspaces = &workspaces;
        delegate = std::make_unique<FooterDelegate>(p, s);
        delegate->applicationDidFinishLaunching();
        // Runs the work that launching posted, so each test starts from a settled state.
        p.clock.runPosted();
    }
    void press(const char* button) {
        auto* root = delegate->statusPopover()->rootView();
        ASSERT_TRUE(root);
        // Looks the button up by objectName under the popover's root view. The root view outlives
        // closing, as the quit press below shows.
        auto* item = root->findChild<QObject*>(button);
        ASSERT_TRUE(item) << button;
        // Invokes the clicked signal by name so the QML handlers run as they would on a real
        // click.
        QMetaObject::invokeMethod(item, "clicked");
    }
};

TEST_F(DashboardHost, OpeningStartsTheSamplerAndRefreshesSoundAndClosingStopsIt) {
    // The popover's view is made lazily, on the first opening.
    EXPECT_FALSE(delegate->statusPopover()->rootView()) << "made at the first opening";
    p.audio.state->volume = 0.8;
    int audioReads = p.audio.reads;
    delegate->openStatusPopover(std::nullopt);
    EXPECT_TRUE(delegate->statusPopover()->isVisible());
    ASSERT_TRUE(delegate->statusPopover()->rootView());
    EXPECT_EQ(delegate->statusPopover()->rootView()->objectName(), "statusPopoverView");
    EXPECT_TRUE(monitor->isRunning());
    // The first opening also makes the sound tile, which reads on its own as it is made.
    EXPECT_GE(p.audio.reads, audioReads + 1);
    EXPECT_DOUBLE_EQ(controls->volume(), 0.8);
    // One drain runs the sample that opening started.
    queue->drain();
    EXPECT_DOUBLE_EQ(monitor->status().cpuPercent, 20.0);
    // While open, a volume set elsewhere shows as the server announces it.
    p.audio.changeFromOutside(platform::AudioOutputState{0.3, false, true});
    EXPECT_DOUBLE_EQ(controls->volume(), 0.3);

    delegate->closeStatusPopover();
    EXPECT_FALSE(delegate->statusPopover()->isVisible());
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_FALSE(p.audio.following); // nothing listens while closed
    p.clock.advance(10s);
    // The monitor is stopped, so advancing the clock queues no sampling work.
    EXPECT_TRUE(queue->items.empty()); // nothing sampled while closed

    // Every later opening reads the sound once.
    p.audio.state->volume = 0.6;
    audioReads = p.audio.reads;
    delegate->openStatusPopover(std::nullopt);
    // Exactly one read, since the sound tile already exists and only the opening reads.
    EXPECT_EQ(p.audio.reads, audioReads + 1);
    EXPECT_DOUBLE_EQ(controls->volume(), 0.6);
    EXPECT_TRUE(monitor->isRunning());
    delegate->closeStatusPopover();
}

TEST_F(DashboardHost, FooterButtonsCloseThePopoverAndReachTheirHooks) {
    p.settings.setValue("cleaningDuration", 5);
    delegate->openStatusPopover(std::nullopt);
    press("cleaningButton");
    EXPECT_FALSE(delegate->statusPopover()->isVisible());
    // The popover closes at once, but the cleaning hook is reached only after a delay shorter than
    // the 300 ms advanced below.
    EXPECT_TRUE(delegate->calls.empty());
    p.clock.advance(300ms);
    EXPECT_EQ(delegate->cleaning, std::vector<int>{15});

    delegate->openStatusPopover(std::nullopt);
    press("settingsButton");
    EXPECT_FALSE(delegate->statusPopover()->isVisible());
    // Quit is pressed while the popover is hidden; the hidden view still answers.
    press("quitButton");
    // Each hook was reached once, in the order its button was pressed.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"cleaning", "settings", "quit"}));
}

} // namespace
