/*
 * Drives AppDelegate against a FakePlatform and checks its launch order, panels made at first
 * opening, the tray item and later tray hosts, the permission and no-tray notices, and the snap,
 * step and panel keys. The Shell fixture lays out two screens and two apps and builds every
 * service the delegate takes on that platform. It also records each panel surface the delegate
 * makes, so tests can reach them. press sends a key to every running input monitor, then to a
 * taken grab, and runs posted work, so a test sees the key's whole effect at once. Behaviour over
 * time is checked by advancing the platform's clock.
 */
#include "app/AppDelegate.h"
#include "app/KeloApp.h"
#include "app/TypeAheadKeys.h"

#include "FakePanelSurface.h"

#include "FakePlatform.h"
#include "QuietSnapPreviewSurface.h"

#include "dashboard/WorkflowInsightsService.h"
#include "store/Persistence.h"
#include "ui/QmlEngine.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::app;
using namespace kelo::ui;
using kelo::platform::KeyEvent;
using kelo::test::FakePlatform;
using windows::SnapPreviewOverlay;
using windows::SnapPreviewSurface;
using windows::WindowLayout;

namespace {

using QuietSurface = kelo::test::QuietSnapPreviewSurface;

// Records the launch steps as they run, then runs them.
class RecordingDelegate : public AppDelegate {
public:
    using AppDelegate::AppDelegate;
    // Names of the launch steps, in the order they ran.
    std::vector<std::string> steps;

protected:
    // Each override records its step before running the delegate's own, so the list holds the
    // order of the calls even for a step that does nothing.
    void setActivationPolicyAccessory() override {
        steps.push_back("activationPolicy");
        AppDelegate::setActivationPolicyAccessory();
    }
    void setupStatusItem() override {
        steps.push_back("statusItem");
        AppDelegate::setupStatusItem();
    }
    void setupPopover() override {
        steps.push_back("popover");
        AppDelegate::setupPopover();
    }
    void setupHUDPanel() override {
        steps.push_back("hudPanel");
        AppDelegate::setupHUDPanel();
    }
    void setupCommandPalettePanel() override {
        steps.push_back("commandPalettePanel");
        AppDelegate::setupCommandPalettePanel();
    }
    void observeAppActivation() override {
        steps.push_back("observeActivation");
        AppDelegate::observeAppActivation();
    }
    void pruneOldUsageEvents() override {
        steps.push_back("pruneUsageEvents");
        AppDelegate::pruneOldUsageEvents();
    }
    void seedRecentApps() override {
        steps.push_back("seedRecentApps");
        AppDelegate::seedRecentApps();
    }
    void setupClipboardPanel() override {
        steps.push_back("clipboardPanel");
        AppDelegate::setupClipboardPanel();
    }
    void startClipboardService() override {
        steps.push_back("clipboardService");
        AppDelegate::startClipboardService();
    }
    void setupHotkeys() override {
        steps.push_back("hotkeys");
        AppDelegate::setupHotkeys();
    }
    void setupDragController() override {
        steps.push_back("dragController");
        AppDelegate::setupDragController();
    }
    void runCheckAccessibility() override {
        steps.push_back("checkAccessibility");
        AppDelegate::runCheckAccessibility();
    }
};

// A 1440 x 900 main screen (25 pt bar on top) and a 1920 x 1080 screen to its
// right; the editor frontmost, the mail app behind it.
struct Shell : ::testing::Test {
    // The platform every service below is built on; it is declared first so it is built before
    // them and destroyed after them.
    FakePlatform p;
    // Built on `p` rather than the shared instance, so the cycle state starts fresh in each test.
    windows::WindowResizeService resize{&p};
    // Set by the overlay's factory when it makes a surface; it stays null until a preview is first
    // drawn.
    QuietSurface* surface = nullptr;
    SnapPreviewOverlay overlay{&p.clock, [this](windows::SnapPreviewState&) {
                                   auto s = std::make_unique<QuietSurface>();
                                   surface = s.get();
                                   return s;
                               }};
    ShortcutStore store{p.settings};
    dragsnap::DragTargetPickerOverlay picker{&p.clock, &p.screenList};
    std::vector<QUrl> opened;
    switching::HUDState hud{&p.apps};
    // The store lives in a temporary directory, so each test starts with no stored events.
    QTemporaryDir dataDir;
    store::Persistence persistence{{dataDir.filePath("Kelo"), {}}};
    dashboard::WorkflowInsightsService insights{&persistence.context(), &p.apps};
    dashboard::WorkspaceService workspaces{&persistence.context(), &p};
    // Each panel pointer is set by its factory in SetUp the first time the delegate makes that
    // panel.
    test::FakePanelSurface* switcherPanel = nullptr;
    clipboard::ClipboardService clipboardService{p.clipboardFake, p.apps, p.clock, p.settings,
                                                 persistence.context()};
    test::FakePanelSurface* clipboardPanel = nullptr;
    switching::CommandPaletteState palette{&p, &hud};
    switching::WindowThumbnails thumbnails{&p};
    test::FakePanelSurface* palettePanel = nullptr;
    // Made in SetUp; tests that need other services reset it and make another.
    std::unique_ptr<RecordingDelegate> delegate;

    void SetUp() override {
        // Defaults are registered before anything reads a setting; they give the 8 pt edge gap the
        // expected frames assume.
        KeloApp::registerDefaults(p.settings);
        // The main screen's visible frame leaves out a 25 pt bar, which is why snapped windows
        // start at y 33 in top-left coordinates (25 + 8).
        p.screenList.list = {
            {"left", Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 875}, 1.0},
            {"right", Rect{1440, -180, 1920, 1080}, Rect{1440, -180, 1920, 1080}, 1.0}};
        p.screenList.mainIndex = 0;
        // The editor is frontmost with window 1 active; the mail app's window 2 lies behind it and
        // becomes the partner.
        p.apps.apps = {{100, "editor", "Editor"}, {200, "mail", "Mail"}};
        p.windowSystem.add({1, 100, "Editor", "doc", {100, 100, 600, 400}});
        p.windowSystem.add({2, 200, "Mail", "Inbox", {300, 200, 500, 400}});
        p.apps.frontmostPid = 100;
        p.windowSystem.setActive(1);
        AppDelegate::Services services = fixtureServices();
        // Links are recorded instead of opened, so tests can count them.
        services.openUrl = [this](const QUrl& u) {
            opened.push_back(u);
            return true;
        };
        // Each panel factory records the surface it makes for the tests to reach.
        services.switcherSurface = [this](switching::HUDState&) {
            auto s = std::make_unique<test::FakePanelSurface>();
            switcherPanel = s.get();
            return s;
        };
        services.clipboardSurface = [this](clipboard::ClipboardService&,
                                           clipboard::ClipboardHistoryModel&) {
            auto s = std::make_unique<test::FakePanelSurface>();
            clipboardPanel = s.get();
            return s;
        };
        services.paletteSurface = [this](switching::CommandPaletteState&) {
            auto s = std::make_unique<test::FakePanelSurface>();
            palettePanel = s.get();
            return s;
        };
        // The delegate is built but not launched; tests call launch() when they need it.
        delegate = std::make_unique<RecordingDelegate>(p, services);
    }

    // The fixture's services, without the panels' surfaces.
    AppDelegate::Services fixtureServices() {
        // openUrl is left empty here as well, so each test sets only what it needs.
        AppDelegate::Services services;
        services.resize = &resize;
        services.preview = &overlay;
        services.shortcuts = &store;
        services.picker = &picker;
        services.hud = &hud;
        services.insights = &insights;
        services.workspaces = &workspaces;
        services.clipboard = &clipboardService;
        services.palette = &palette;
        services.thumbnails = &thumbnails;
        return services;
    }

    // Work the launch posts runs at once, so a test sees the launched state without advancing the
    // clock.
    void launch() {
        delegate->applicationDidFinishLaunching();
        p.clock.runPosted();
    }
    void press(std::int64_t code, platform::Modifiers m) {
        KeyEvent e;
        e.keyCode = code;
        e.modifiers = m;
        // Fails the test and leaves press when nothing listens for keys, as before launch.
        ASSERT_FALSE(p.inputMonitors.empty());
        // Every listener on the desktop sees the key, as on a real one, and Kelo's
        // grab of a combination gets it unless one of Kelo's panels holds the keyboard.
        for (auto* monitor : p.inputMonitors)
            if (monitor->isRunning())
                monitor->playKeyDown(e);
        const auto* typedAhead = TypeAheadKeys::current();
        if (p.grabs.isTaken({code, m}) && !(typedAhead && typedAhead->panelHoldsKeyboard()))
            p.grabs.playTakenPress(e);
        // Work the key posted runs before the test checks its effect.
        p.clock.runPosted();
    }
    // Top-left coordinates, as the window system keeps them; the lookup is not checked, so the id
    // must exist.
    Rect frameOf(platform::WindowId id) { return p.windowSystem.find(id)->frame; }
    // The notice's card on the screen (the window also holds the card's shadow).
    QRectF noticeCard() {
        auto* panel = delegate->permissionNoticePanel();
        auto* card = panel ? panel->contentRoot()->findChild<QQuickItem*>("noticeCard") : nullptr;
        if (!card)
            return {};
        // The card's position is relative to the panel, so the panel's own position is added.
        return QRectF(panel->x() + card->x(), panel->y() + card->y(), card->width(),
                      card->height());
    }
    QString noticeText(const char* name) {
        auto* panel = delegate->permissionNoticePanel();
        auto* item = panel ? panel->contentRoot()->findChild<QObject*>(name) : nullptr;
        // Empty when there is no notice or no item of that name.
        return item ? item->property("text").toString() : QString();
    }
};

// The default snaps and steps: Ctrl+Alt+Super. Modifiers{command, option, control, shift}
constexpr platform::Modifiers kCtrlAltSuper{true, true, true, false};
// Command and option only: with Space (49) it opens the palette, with V (9) the clipboard history.
constexpr platform::Modifiers kAltSuper{true, true, false, false};

} // namespace

TEST_F(Shell, RegisteredDefaultsAnswerAFreshUser) {
    EXPECT_EQ(p.settings.doubleValue("edgeGap"), 8.0);
    EXPECT_TRUE(p.settings.boolValue("dragSnapEnabled"));
    EXPECT_TRUE(p.settings.boolValue("adjacentResizeEnabled"));
    EXPECT_TRUE(p.settingsStore.values.isEmpty()); // registered, not written
}

TEST_F(Shell, LaunchRunsItsStepsInOrderOnce) {
    launch();
    // A second launch adds no steps.
    launch();
    // Hotkeys come before the drag controller, and the clipboard service starts only after its
    // panel and the hotkeys.
    EXPECT_EQ(delegate->steps,
              (std::vector<std::string>{
                  "activationPolicy", "statusItem", "popover", "hudPanel", "clipboardPanel",
                  "commandPalettePanel", "observeActivation", "hotkeys", "dragController",
                  "clipboardService", "pruneUsageEvents", "seedRecentApps", "checkAccessibility"}));
    // Closing the last window must not quit the program.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(delegate->statusPopover());
    ASSERT_TRUE(delegate->hotkeyManager());
    EXPECT_EQ(HotkeyManager::current(), delegate->hotkeyManager());
    EXPECT_TRUE(delegate->hotkeyManager()->isListening());
    ASSERT_TRUE(delegate->dragController());
    EXPECT_EQ(dragsnap::WindowDragController::current(), delegate->dragController());
    EXPECT_TRUE(delegate->dragController()->isListening());
}

TEST_F(Shell, ViewsAreMadeAtTheirFirstOpeningOnceAndNotAtLaunch) {
    int made = 0;
    auto counting = [&](test::FakePanelSurface*& slot) {
        return [&made, &slot](auto&...) -> std::unique_ptr<ui::PanelSurface> {
            ++made;
            auto s = std::make_unique<test::FakePanelSurface>();
            slot = s.get();
            return s;
        };
    };
    AppDelegate::Services services = fixtureServices();
    services.switcherSurface = counting(switcherPanel);
    services.clipboardSurface = counting(clipboardPanel);
    services.paletteSurface = counting(palettePanel);
    // The old delegate goes before a new one is made with the counting factories.
    delegate.reset();
    delegate = std::make_unique<RecordingDelegate>(p, services);
    launch();
    p.tray.appear();
    // Even with a tray present, launch makes no panel and no dashboard view.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(delegate->appSwitcher()->hudPanel(), nullptr);
    EXPECT_EQ(delegate->commandPalette()->commandPalettePanel(), nullptr);
    EXPECT_EQ(delegate->clipboardPanel()->panel(), nullptr);
    EXPECT_EQ(delegate->statusPopover()->rootView(), nullptr);

    // Each panel's first show makes it, once, and shows it at once.
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
        test::FakePanelSurface*& surface;
    } panels[] = {
        {"switcher", [&] { delegate->showHUD(); }, [&] { delegate->hideHUD(); }, switcherPanel},
        {"clipboard", [&] { delegate->showClipboardPanel(); },
         [&] { delegate->hideClipboardPanel(); }, clipboardPanel},
        {"palette", [&] { delegate->showCommandPalette(); },
         [&] { delegate->hideCommandPalette(); }, palettePanel},
    };
    int before = made;
    // Open, close, wait, open, close: the second opening reuses the surface the first one made.
    for (const auto& panel : panels) {
        panel.open();
        EXPECT_EQ(made, before + 1) << panel.name;
        ASSERT_TRUE(panel.surface) << panel.name;
        EXPECT_TRUE(panel.surface->visible) << panel.name;
        panel.close();
        // The close is given time on the clock before the next opening.
        p.clock.advance(1s);
        panel.open();
        panel.close();
        p.clock.advance(1s);
        EXPECT_EQ(made, before + 1) << panel.name << " is made once";
        before = made;
    }

    delegate->toggleStatusPopover();
    ASSERT_TRUE(delegate->statusPopover()->rootView()) << "the dashboard's view, made as it opens";
    EXPECT_EQ(delegate->statusPopover()->rootView()->objectName(), "statusPopoverView");
    QQuickItem* view = delegate->statusPopover()->rootView();
    EXPECT_EQ(::qmlEngine(view), &ui::sharedQmlEngine()) << "made in the program's one engine";
    delegate->toggleStatusPopover();
    delegate->toggleStatusPopover();
    EXPECT_EQ(delegate->statusPopover()->rootView(), view) << "kept between openings";
}

TEST_F(Shell, APanelWhoseViewFailsIsTriedOnceAndItsKeysTakeNothing) {
    int tries = 0;
    AppDelegate::Services services = fixtureServices();
    services.switcherSurface = [&](switching::HUDState&) {
        ++tries;
        // A factory that makes nothing, so the panel cannot be made.
        return std::unique_ptr<ui::PanelSurface>();
    };
    delegate.reset();
    delegate = std::make_unique<RecordingDelegate>(p, services);
    launch();
    ASSERT_TRUE(delegate->hotkeyManager()->opensPanelNow);
    // Before the first try, the switcher's keys are held for it.
    EXPECT_TRUE(delegate->hotkeyManager()->opensPanelNow(HotkeyAction::toggleSwitcher))
        << "a panel not made yet opens with its keys";
    delegate->showHUD();
    // A second show does not call the factory again.
    delegate->showHUD();
    EXPECT_EQ(tries, 1);
    EXPECT_FALSE(delegate->appSwitcher()->isShown());
    EXPECT_FALSE(delegate->hotkeyManager()->opensPanelNow(HotkeyAction::toggleSwitcher))
        << "no panel to hold the keys for";
}

TEST_F(Shell, QuittingStopsTheDragController) {
    launch();
    ASSERT_TRUE(delegate->dragController());
    delegate->applicationWillTerminate();
    EXPECT_FALSE(delegate->dragController()->isListening());
    EXPECT_EQ(dragsnap::WindowDragController::current(), nullptr);
}

TEST_F(Shell, WithoutATrayTheItemWaitsAndTheRestWorks) {
    // The fake desktop has no tray host at launch.
    launch();
    // The status item exists even without a host; it has offered itself to none yet.
    ASSERT_TRUE(delegate->statusItem());
    EXPECT_FALSE(delegate->statusItem()->isInTray());
    EXPECT_EQ(delegate->statusItem()->offers(), 0);
    // Toggling does not make the popover visible while the item is in no tray.
    delegate->toggleStatusPopover();
    EXPECT_FALSE(delegate->statusPopover()->isVisible());
    // Left half with Ctrl+Alt+Super: x = 8, y = 25 + 8, width (1424 - 8) / 2 = 708, height 875 -
    // 16 = 859.
    press(123, kCtrlAltSuper);
    EXPECT_EQ(frameOf(1), (Rect{8, 25 + 8, 708, 859}));
}

TEST_F(Shell, ALateTrayHostGetsTheOneItemAndSoDoesItsSuccessor) {
    launch();
    StatusItem* item = delegate->statusItem();
    ASSERT_TRUE(item);
    p.tray.appear();
    EXPECT_EQ(delegate->statusItem(), item); // made once
    EXPECT_TRUE(item->isInTray());
    // One offer is made for each host that appears.
    EXPECT_EQ(item->offers(), 1);
    delegate->toggleStatusPopover();
    EXPECT_TRUE(delegate->statusPopover()->isVisible());
    delegate->toggleStatusPopover();
    EXPECT_FALSE(delegate->statusPopover()->isVisible());

    // The panel restarts.
    p.tray.vanish();
    EXPECT_FALSE(item->isInTray());
    p.tray.appear();
    // The successor host gets a second offer from the same item.
    EXPECT_EQ(item->offers(), 2);
    EXPECT_TRUE(item->isInTray());
}

TEST_F(Shell, LeftHalfPlacesThePartnerAndFlashesBoth) {
    launch();
    // The editor takes the left 708 pt; the mail window starts at 8 + 708 + 8 = 724.
    press(123, kCtrlAltSuper);
    EXPECT_EQ(frameOf(1), (Rect{8, 33, 708, 859}));
    EXPECT_EQ(frameOf(2), (Rect{724, 33, 708, 859}));
    // The preview is in the screen's own coordinates, so its y is 8 there, not 33.
    EXPECT_EQ(overlay.state().primary(), (Rect{8, 8, 708, 859}));
    EXPECT_EQ(overlay.state().secondary(), (Rect{724, 8, 708, 859}));
    // The first press of a half is index 0, shown as 1/3.
    EXPECT_EQ(overlay.state().indicator(), QString("1/3"));

    // Again: 2/3 for the window, 1/3 for the partner, 8 pt apart.
    press(123, kCtrlAltSuper);
    // On the second press the window gets 1424 x 2/3 - 4 = 945.33 and the partner the rest, 1424 /
    // 3 - 4 = 470.67; their two half-gaps add up to 8.
    EXPECT_NEAR(frameOf(1).width, 1424 * 2.0 / 3 - 4, 1e-9);
    EXPECT_NEAR(frameOf(2).width, 1424 / 3.0 - 4, 1e-9);
    EXPECT_NEAR(frameOf(2).x - (frameOf(1).x + frameOf(1).width), 8, 1e-9);
    EXPECT_EQ(overlay.state().indicator(), QString("2/3"));
}

TEST_F(Shell, TheWindowsMoveGoesOutBeforeThePartnerIsSoughtAndTheFlashIsDrawn) {
    launch();
    struct AtRequest {
        platform::WindowId window;
        bool flashed;
        int appListings;
    };
    std::vector<AtRequest> seen;
    // Logs each frame request with what had happened by then: whether the flash was drawn and how
    // many app listings were made.
    p.windowSystem.onFrameRequest = [&](const test::FakeWindowSystem::FrameRequest& r) {
        seen.push_back({r.window, overlay.surface() != nullptr, p.apps.listings});
    };
    const int listingsBefore = p.apps.listings;
    press(123, kCtrlAltSuper);
    // Two requests in all: both windows took the sizes asked, so neither was placed a second time.
    ASSERT_EQ(seen.size(), 2u);
    // The key's own window first, with nothing else done yet: no app listed (the
    // partner search lists them), nothing drawn.
    EXPECT_EQ(seen[0].window, 1u);
    EXPECT_FALSE(seen[0].flashed);
    EXPECT_EQ(seen[0].appListings, listingsBefore);
    // Then the partner, still before the flash.
    EXPECT_EQ(seen[1].window, 2u);
    EXPECT_FALSE(seen[1].flashed);
    // The flash's surface exists only after both moves.
    EXPECT_NE(overlay.surface(), nullptr);
}

TEST_F(Shell, MaximizeHasNoPartner) {
    launch();
    // Maximize (36) fills the working area: 1424 x 859 at (8, 33).
    press(36, kCtrlAltSuper);
    EXPECT_EQ(frameOf(1), (Rect{8, 33, 1424, 859}));
    // The mail window keeps its starting frame.
    EXPECT_EQ(frameOf(2), (Rect{300, 200, 500, 400}));
    EXPECT_EQ(overlay.state().secondary(), std::nullopt);
    EXPECT_EQ(overlay.state().indicator(), std::nullopt);
}

TEST_F(Shell, NothingToPlaceShowsWhereItWouldGoAndMovesNoOneElse) {
    // With no frontmost app and no active window, the snap finds nothing to place.
    p.apps.frontmostPid.reset();
    p.windowSystem.setActive(std::nullopt);
    launch();
    press(123, kCtrlAltSuper);
    EXPECT_EQ(frameOf(1), (Rect{100, 100, 600, 400}));
    EXPECT_EQ(frameOf(2), (Rect{300, 200, 500, 400}));
    ASSERT_TRUE(surface);
    // The preview still shows the left half on the main screen.
    EXPECT_EQ(overlay.state().primary(), (Rect{8, 8, 708, 859}));
    EXPECT_EQ(overlay.state().secondary(), std::nullopt);
    EXPECT_EQ(surface->covering->name, "left");
}

TEST_F(Shell, FlashIsDrawnOnTheScreenWhereTheWindowWent) {
    // The window starts on the right screen, whose frame begins at x 1440.
    p.windowSystem.find(1)->frame = {1600, 100, 600, 400}; // on the right screen
    launch();
    press(123, kCtrlAltSuper);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->covering->name, "right");
    // Screen-local: the right screen's working area starts 8 pt in.
    EXPECT_EQ(overlay.state().primary().x, 8);
    EXPECT_EQ(overlay.state().primary().y, 8);
}

TEST_F(Shell, StepResizeFlashesItsPercentage) {
    launch();
    press(43, kCtrlAltSuper); // grow from 600 / 1440 = 0.42 to 50 %
    // 0.5 x 1440 = 720: the step uses the visible frame without the gap.
    EXPECT_EQ(frameOf(1).width, 720);
    EXPECT_EQ(overlay.state().indicator(), QString("50%"));
    EXPECT_EQ(overlay.state().secondary(), std::nullopt);
}

TEST_F(Shell, StepResizeWithNoWindowShowsNothing) {
    p.apps.frontmostPid.reset();
    launch();
    // The shrink key with no frontmost app: nothing is drawn, so the overlay never made a surface.
    press(47, kCtrlAltSuper);
    EXPECT_EQ(surface, nullptr);
}

// Trusted by default, so no notice appears even past the half-second check delay.
TEST_F(Shell, TrustedSessionShowsNoNotice) {
    launch();
    p.clock.advance(2s);
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
}

TEST_F(Shell, NoticeShowsOnceHalfASecondAfterAFailedCheck) {
    // Accessibility is not trusted: the hotkeys keep retrying, and a notice follows.
    p.perms.trusted = false;
    launch();
    EXPECT_TRUE(delegate->hotkeyManager()->isRetrying());
    // 499 ms is just short of the delay; the next millisecond shows the notice.
    p.clock.advance(499ms);
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
    p.clock.advance(1ms);
    KeyablePanel* notice = delegate->permissionNoticePanel();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(noticeText("noticeTitle"), "Desktop Support Missing");
    // What the desktop lacks, then that nothing more is needed than to fix it.
    EXPECT_EQ(noticeText("noticeMessage"), AppDelegate::accessibilityMessage(p.perms.problem));
    // The problem text opens the message, followed by a blank line.
    EXPECT_TRUE(noticeText("noticeMessage").startsWith(p.perms.problem + "\n\n"));
    EXPECT_FALSE(noticeText("noticeMessage").contains("System Settings"));
    // A 340 wide card centred on the screen, with room for its shadow around it.
    const QRectF card = noticeCard();
    EXPECT_EQ(card.width(), 340);
    EXPECT_GT(card.height(), 100);
    // Centred: (1440 - 340) / 2 = 550.
    EXPECT_EQ(card.x(), (1440 - 340) / 2);
    EXPECT_NEAR(card.center().y(), 900 / 2.0, 1);
    // A 28 pt margin for the shadow on each side: 340 + 56 = 396.
    EXPECT_EQ(notice->width(), 340 + 2 * 28);
    EXPECT_EQ(notice->height(), card.height() + 2 * 28);
    EXPECT_TRUE(notice->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(notice->flags().testFlag(Qt::Tool));

    p.clock.advance(10s); // no second notice from the check
    EXPECT_EQ(delegate->permissionNoticePanel(), notice);
}

TEST_F(Shell, WithoutATrayANoticeSaysSoAfterAWhileAndGoesWhenOneAppears) {
    launch(); // the fake desktop has no tray host
    // One millisecond short of the delay shows nothing; the full delay shows the notice.
    p.clock.advance(AppDelegate::kNoTrayNoticeDelay - 1ms);
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
    p.clock.advance(1ms);
    QPointer<KeyablePanel> notice = delegate->permissionNoticePanel();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(delegate->showsNoTrayNotice());
    EXPECT_EQ(noticeText("noticeTitle"), AppDelegate::kNoTrayTitle);
    EXPECT_EQ(noticeText("noticeMessage"), AppDelegate::noTrayMessage(true));
    EXPECT_TRUE(noticeText("noticeMessage").startsWith("Kelo's key combinations work"));
    EXPECT_EQ(noticeCard().width(), 340);
    // The keys work meanwhile.
    press(123, kCtrlAltSuper);
    EXPECT_EQ(frameOf(1), (Rect{8, 25 + 8, 708, 859}));

    // A host appearing closes the notice.
    p.tray.appear();
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
    EXPECT_FALSE(delegate->showsNoTrayNotice());
    // Said once, even when the tray goes again.
    p.tray.vanish();
    p.clock.advance(AppDelegate::kNoTrayNoticeDelay * 4);
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
}

TEST_F(Shell, ATrayInTimeMeansNoTrayNotice) {
    struct Case {
        const char* name;
        bool atLaunch;
        std::function<void()> afterLaunch;
    };
    // A tray arrives before the notice's delay ends in three ways: at launch, 100 ms before the
    // end, or appearing and vanishing at once.
    const std::vector<Case> cases = {
        {"a tray at the launch", true, [] {}},
        {"a tray just before the notice", false,
         [this] {
             p.clock.advance(AppDelegate::kNoTrayNoticeDelay - 100ms);
             p.tray.appear();
         }},
        {"a tray that came and went", false,
         [this] {
             p.tray.appear();
             p.tray.vanish();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before SetUp, so the new delegate's launch sees it.
        p.tray.present = c.atLaunch;
        // SetUp builds a new delegate on the same platform, replacing the last one.
        SetUp(); // a new delegate
        launch();
        c.afterLaunch();
        // Twice the delay is long enough for any notice that was coming.
        p.clock.advance(AppDelegate::kNoTrayNoticeDelay * 2);
        EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
    }
}

TEST_F(Shell, TheTrayNoticeWaitsForTheNoticeOnScreenAndComesOnce) {
    p.perms.trusted = false;
    launch();
    // Both notices are due by now; the accessibility one is on screen.
    p.clock.advance(AppDelegate::kNoTrayNoticeDelay);
    // The accessibility notice came first and keeps its place.
    ASSERT_TRUE(delegate->permissionNoticePanel());
    EXPECT_EQ(noticeText("noticeTitle"), "Desktop Support Missing");
    EXPECT_FALSE(delegate->showsNoTrayNotice());
    // Dismissing it lets the tray notice take its place.
    QMetaObject::invokeMethod(delegate->permissionNoticePanel()->contentRoot(), "dismiss");
    ASSERT_TRUE(delegate->permissionNoticePanel());
    EXPECT_EQ(noticeText("noticeTitle"), AppDelegate::kNoTrayTitle);
    // The keys wait here: the notice does not say they work.
    EXPECT_EQ(noticeText("noticeMessage"), AppDelegate::noTrayMessage(false));
    EXPECT_FALSE(noticeText("noticeMessage").contains("key combinations"));
    // Its button only closes it, for good.
    QMetaObject::invokeMethod(delegate->permissionNoticePanel()->contentRoot(), "openSettings");
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
    EXPECT_TRUE(opened.empty());
    p.clock.advance(AppDelegate::kNoTrayNoticeDelay * 4);
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
}

TEST_F(Shell, ASecondNoticeReplacesTheFirst) {
    // No launch is needed: notices are shown directly.
    delegate->showPermissionNotice("First", "one", {});
    QPointer<KeyablePanel> first = delegate->permissionNoticePanel();
    ASSERT_TRUE(first);
    delegate->showPermissionNotice("Second", "two", {});
    ASSERT_TRUE(delegate->permissionNoticePanel());
    EXPECT_NE(delegate->permissionNoticePanel(), first.data());
    // The first panel is gone or hidden.
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(noticeText("noticeTitle"), "Second");
}

TEST_F(Shell, LongerMessageMakesATallerNoticeOfTheSameWidth) {
    delegate->showPermissionNotice("T", "short", {});
    int shortHeight = delegate->permissionNoticePanel()->height();
    // The long text wraps in the fixed width and makes the card taller.
    delegate->showPermissionNotice("T", QString("a long line of words ").repeated(40), {});
    EXPECT_GT(delegate->permissionNoticePanel()->height(), shortHeight);
    EXPECT_EQ(noticeCard().width(), 340);
}

TEST_F(Shell, WithoutACompositorTheNoticeWindowIsJustTheCard) {
    // Transparent pixels would draw black: no room and no shadow around the card.
    p.screenList.compositing = false;
    delegate->showPermissionNotice("T", "short", {});
    auto* notice = delegate->permissionNoticePanel();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->width(), 340);
    // The window is the card itself: 340 wide, at the window's own position.
    EXPECT_EQ(noticeCard(), QRectF(notice->x(), notice->y(), 340, notice->height()));
    EXPECT_EQ(notice->x(), (1440 - 340) / 2);
}

TEST_F(Shell, NoScreenNoNotice) {
    // With no screen at all, the notice has nowhere to go and is not shown.
    p.screenList.list.clear();
    p.screenList.mainIndex.reset();
    delegate->showAccessibilityNotice();
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
}

// The default button says what it does: with no settings page to open it is
// "OK", alone, and only closes the notice.
TEST_F(Shell, SettingsButtonOpensAValidLinkAndAlwaysCloses) {
    // Here the first three values give no page to open; only the last one opens.
    struct Case {
        QString link;
        bool opens;
    } cases[] = {{AppDelegate::kAccessibilitySettingsLink, false},
                 {switching::CommandPalette::kSettingsLink, false},
                 {"not a link", false},
                 {"settings://privacy/accessibility", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        opened.clear();
        delegate->showPermissionNotice("T", "m", c.link);
        EXPECT_EQ(noticeText("openSettingsButton"), c.opens ? "Open System Settings" : "OK");
        auto* later =
            delegate->permissionNoticePanel()->contentRoot()->findChild<QObject*>("laterButton");
        ASSERT_TRUE(later);
        EXPECT_EQ(later->property("visible").toBool(), c.opens)
            << "\"Later\" beside \"OK\" would do the same";
        QPointer<QQuickItem> root = delegate->permissionNoticePanel()->contentRoot();
        // Through the view's own signal, as its button sends it.
        QMetaObject::invokeMethod(root, "openSettings");
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        // Every case closes the notice, whatever the button did.
        EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
    }
}

TEST_F(Shell, LaterOnlyCloses) {
    // Later dismisses the notice without opening the link.
    delegate->showPermissionNotice("T", "m", "settings://x");
    QMetaObject::invokeMethod(delegate->permissionNoticePanel()->contentRoot(), "dismiss");
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
    EXPECT_TRUE(opened.empty());
}

TEST_F(Shell, DismissPopoverClosesThePopoverOnlyFromInsideIt) {
    launch();
    QTemporaryDir dir;
    QString file = dir.filePath("Caller.qml");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A view that calls dismissPopover from QML, written to a file so it can be loaded both inside
    // the popover and outside it.
    f.write("import QtQuick\nItem { function go() { dismissPopover() } }\n");
    f.close();

    StatusPopover* popover = delegate->statusPopover();
    ASSERT_TRUE(popover->setRootView(QUrl::fromLocalFile(file)));
    popover->open(std::nullopt);
    ASSERT_TRUE(popover->isVisible());
    // The popover's fixed size.
    EXPECT_EQ(popover->size(), QSize(380, 600));

    // Outside the popover's tree the action does nothing.
    QQmlComponent outside(&delegate->qmlEngine(), QUrl::fromLocalFile(file));
    // Made in the same engine, but not under the popover.
    std::unique_ptr<QObject> elsewhere(outside.create());
    ASSERT_TRUE(elsewhere) << outside.errorString().toStdString();
    QMetaObject::invokeMethod(elsewhere.get(), "go");
    EXPECT_TRUE(popover->isVisible());

    QMetaObject::invokeMethod(popover->rootView(), "go");
    EXPECT_FALSE(popover->isVisible());
}

TEST_F(Shell, TogglePanelHidesAShownPanelElseShows) {
    std::vector<std::string> calls;
    auto show = [&] { calls.push_back("show"); };
    auto hide = [&] { calls.push_back("hide"); };
    // A null panel counts as hidden, so the call shows it.
    AppDelegate::togglePanel(nullptr, show, hide);
    QWindow panel;
    // A panel never shown is shown again; once shown, it is hidden.
    AppDelegate::togglePanel(&panel, show, hide);
    panel.show();
    AppDelegate::togglePanel(&panel, show, hide);
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "show", "hide"}));
}

TEST_F(Shell, OptionSpaceOpensTheSwitcherOverTheSeededAppsAndReturnSplitsTheScreen) {
    launch();
    // Launch seeded the switcher with both running apps, the frontmost first.
    ASSERT_EQ(hud.recentApps().size(), 2u);
    EXPECT_EQ(hud.recentApps().front().pid, 100); // the frontmost first
    press(49, kCtrlAltSuper);
    ASSERT_TRUE(switcherPanel);
    EXPECT_TRUE(switcherPanel->visible);
    // Return splits the screen: the editor's window on the left, the mail window as its partner.
    EXPECT_EQ(switcherPanel->press(Qt::Key_Return), ui::KeyVerdict::withhold);
    EXPECT_EQ(frameOf(1), (Rect{8, 33, 708, 859}));
    EXPECT_EQ(frameOf(2), (Rect{724, 33, 708, 859}));
    // The switcher is hidden once the clock moves on.
    p.clock.advance(1s);
    EXPECT_FALSE(switcherPanel->visible);

    // Opened, then toggled closed by a second press.
    press(49, kCtrlAltSuper);
    press(49, kCtrlAltSuper); // toggles closed
    p.clock.advance(1s);
    EXPECT_FALSE(switcherPanel->visible);
}

TEST_F(Shell, OpeningThePaletteHidesTheClipboardHistory) {
    launch();
    press(9, kAltSuper); // Alt+Super+V
    ASSERT_TRUE(clipboardPanel && clipboardPanel->visible);
    // Opening the palette closes the history.
    press(49, kAltSuper); // Alt+Super+Space
    ASSERT_TRUE(palettePanel && palettePanel->visible);
    p.clock.advance(1s);
    EXPECT_FALSE(clipboardPanel->visible);
}

TEST_F(Shell, OpeningTheSettingsWindowHidesEveryFloatingPanel) {
    launch();
    press(9, kAltSuper); // Alt+Super+V
    ASSERT_TRUE(clipboardPanel && clipboardPanel->visible);
    delegate->openSettingsWindow();
    p.clock.advance(1s);
    EXPECT_FALSE(clipboardPanel->visible);
    press(49, kAltSuper); // Alt+Super+Space
    ASSERT_TRUE(palettePanel && palettePanel->visible);
    delegate->openSettingsWindow();
    p.clock.advance(1s);
    EXPECT_FALSE(palettePanel->visible);
}

TEST_F(Shell, OptionCommandSpaceOpensThePaletteOverTheSwitcherAndReturnRaisesTheWindow) {
    launch();
    // The same modifiers as kAltSuper.
    constexpr platform::Modifiers kOptionCommand{true, true, false, false};
    press(49, kCtrlAltSuper);
    ASSERT_TRUE(switcherPanel && switcherPanel->visible);
    // The palette opens while the switcher is still shown; the switcher goes once the clock moves.
    press(49, kOptionCommand);
    ASSERT_TRUE(palettePanel);
    EXPECT_TRUE(palettePanel->visible);
    p.clock.advance(1s);
    EXPECT_FALSE(switcherPanel->visible) << "opening the palette hides the switcher";
    ASSERT_EQ(palette.allGroups().size(), 2u);
    // The app the user came from heads the groups.
    EXPECT_EQ(palette.allGroups().front().id, 100); // the app the user came from

    // Down then Return picks the second group's window, window 2, which is raised.
    EXPECT_EQ(palettePanel->press(Qt::Key_Down), ui::KeyVerdict::withhold);
    EXPECT_EQ(palettePanel->press(Qt::Key_Return), ui::KeyVerdict::withhold);
    EXPECT_EQ(p.windowSystem.raised, (std::vector<platform::WindowId>{2}));
    p.clock.advance(1s);
    EXPECT_FALSE(palettePanel->visible);

    press(49, kOptionCommand);
    press(49, kOptionCommand); // toggles closed
    p.clock.advance(1s);
    EXPECT_FALSE(palettePanel->visible);
}

TEST_F(Shell, TheScreenRecordingNoticeOverThePaletteTakesItsKeysAndGivesThemBack) {
    // Capture is not allowed: the palette asks for it once, and a notice follows after 500 ms.
    p.perms.capture = false;
    launch();
    press(49, {true, true, false, false});
    ASSERT_TRUE(palettePanel && palettePanel->visible);
    EXPECT_EQ(p.perms.captureRequests, 1);
    p.clock.advance(500ms);
    ASSERT_TRUE(delegate->permissionNoticePanel());
    EXPECT_EQ(noticeText("noticeTitle"), "Screen Recording Permission Needed");
    EXPECT_FALSE(palettePanel->key) << "the notice has the keyboard";
    // The palette passes Escape on instead of closing.
    EXPECT_EQ(palettePanel->press(Qt::Key_Escape), ui::KeyVerdict::pass);
    EXPECT_TRUE(palettePanel->visible) << "Escape was the notice's";

    QMetaObject::invokeMethod(delegate->permissionNoticePanel()->contentRoot(), "dismiss");
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
    EXPECT_TRUE(palettePanel->key) << "the palette has the keys again";
    EXPECT_EQ(palettePanel->press(Qt::Key_Escape), ui::KeyVerdict::withhold);
    p.clock.advance(1s);
    EXPECT_FALSE(palettePanel->visible);

    // A second opening in the same run does not ask again.
    press(49, {true, true, false, false});
    p.clock.advance(1s);
    EXPECT_EQ(p.perms.captureRequests, 1) << "asked once a run";
    EXPECT_EQ(delegate->permissionNoticePanel(), nullptr);
}

TEST_F(Shell, ActivationsOfOtherAppsAreListedAndStoredUntilQuit) {
    launch();
    // The program's own process joins the app list; its activation is neither listed nor stored.
    p.apps.apps.push_back({p.apps.ownProcess, "kelo", "Kelo", false});
    p.apps.activateFromOutside(200);
    p.apps.activateFromOutside(p.apps.ownProcess);
    p.apps.activateFromOutside(100);
    // Activating the editor puts it first among the recent apps.
    EXPECT_EQ(hud.recentApps().front().pid, 100);
    auto events = persistence.context().fetchUsageEventsSince(QDateTime::fromMSecsSinceEpoch(0));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0]->bundleID(), "mail");
    EXPECT_EQ(events[1]->bundleID(), "editor");
    // Each stored event keeps the app that was active before it.
    EXPECT_EQ(events[1]->previousBundleID(), std::optional<QString>("mail"));
    EXPECT_FALSE(persistence.context().hasChanges()); // each one saved

    // After termination, activations no longer reach the recent apps.
    delegate->applicationWillTerminate();
    p.apps.activateFromOutside(200);
    EXPECT_EQ(hud.recentApps().front().pid, 100);
}

TEST_F(Shell, LaunchPrunesUsageEventsOlderThanTwoWeeks) {
    auto& ctx = persistence.context();
    auto old = std::make_unique<store::AppUsageEvent>("mail", "Mail", std::nullopt);
    // 15 days back is older than two weeks and is pruned; 13 days back stays.
    old->setTimestamp(ctx.now().addDays(-15));
    ctx.insert(std::move(old));
    auto recent = std::make_unique<store::AppUsageEvent>("mail", "Mail", std::nullopt);
    recent->setTimestamp(ctx.now().addDays(-13));
    ctx.insert(std::move(recent));
    ctx.save();
    launch();
    EXPECT_EQ(ctx.fetchUsageEventsSince(QDateTime::fromMSecsSinceEpoch(0)).size(), 1);
}

// The switcher opens over the palette or the clipboard history: the panel under
// it lets the keyboard go, takes it back when the switcher is closed, and closes
// with the switcher when an app is picked, so no panel stays on screen unkeyed.
TEST_F(Shell, APanelUnderTheSwitcherTakesTheKeysBackOrClosesWithIt) {
    struct Case {
        const char* name;
        std::int64_t key; // with Alt+Super: Space the palette, V the history
        // The fixture field that holds that panel, read after the press has made it.
        test::FakePanelSurface* Shell::*panel;
    } cases[] = {{"palette", 49, &Shell::palettePanel},
                 {"clipboard history", 9, &Shell::clipboardPanel}};
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.key, kAltSuper);
        test::FakePanelSurface* under = this->*c.panel;
        // The panel opened by its own key holds the keyboard.
        ASSERT_TRUE(under && under->visible && under->key);
        press(49, kCtrlAltSuper);
        ASSERT_TRUE(switcherPanel && switcherPanel->visible && switcherPanel->key);
        EXPECT_FALSE(under->key) << "the switcher has the keyboard";
        // Escape closes the switcher and hands the keyboard back.
        EXPECT_EQ(switcherPanel->press(Qt::Key_Escape), ui::KeyVerdict::withhold);
        EXPECT_TRUE(under->visible && under->key) << "closing the switcher gives the keys back";
        p.clock.advance(1s);
        EXPECT_FALSE(switcherPanel->visible);
        EXPECT_TRUE(under->visible && under->key);

        // Picking an app goes on to that app: the panel under closes too.
        press(49, kCtrlAltSuper);
        ASSERT_TRUE(switcherPanel->visible && switcherPanel->key);
        EXPECT_FALSE(under->key);
        // Return picks an app and also splits the screen, as in the switcher test.
        EXPECT_EQ(switcherPanel->press(Qt::Key_Return), ui::KeyVerdict::withhold);
        p.clock.advance(1s);
        EXPECT_FALSE(switcherPanel->visible);
        EXPECT_FALSE(under->visible) << "no panel stays on screen without the keys";
        EXPECT_EQ(frameOf(1), (Rect{8, 33, 708, 859})) << "the pick itself went ahead";
    }
}

// The history opened over the palette takes its keys; closing the history gives
// them back. The tray item closes every panel, none taking keys on the way.
TEST_F(Shell, TheHistoryOverThePaletteGivesItsKeysBackAndTheTrayClosesBoth) {
    launch();
    // Palette, then history: the later panel takes the keyboard.
    press(49, kAltSuper); // Alt+Super+Space
    press(9, kAltSuper);  // Alt+Super+V
    ASSERT_TRUE(palettePanel && clipboardPanel);
    EXPECT_TRUE(palettePanel->visible && clipboardPanel->visible);
    EXPECT_FALSE(palettePanel->key);
    EXPECT_TRUE(clipboardPanel->key);
    // Escape closes the history, and the palette has the keys again.
    EXPECT_EQ(clipboardPanel->press(Qt::Key_Escape), ui::KeyVerdict::withhold);
    EXPECT_TRUE(palettePanel->key);

    // The history again, then the switcher over both.
    press(9, kAltSuper);
    press(49, kCtrlAltSuper); // the switcher over both
    ASSERT_TRUE(switcherPanel && switcherPanel->key);
    // fronts counts the times a panel took the keyboard; closing everything must not raise it.
    const int paletteFronts = palettePanel->fronts;
    const int historyFronts = clipboardPanel->fronts;
    delegate->openSettingsWindow(); // closes every floating panel
    p.clock.advance(1s);
    EXPECT_FALSE(switcherPanel->visible || clipboardPanel->visible || palettePanel->visible);
    EXPECT_EQ(palettePanel->fronts, paletteFronts) << "nothing took the keyboard on the way";
    EXPECT_EQ(clipboardPanel->fronts, historyFronts);
}
