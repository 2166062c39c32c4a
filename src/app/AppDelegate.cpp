#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/AppLogText.h"
#include "app/ClipboardPanelSurface.h"
#include "app/PanelWindow.h"
#include "app/PopoverEnvironment.h"
#include "dashboard/DashboardQml.h"

#include "cleaning/CleaningModeController.h"
#include "dragsnap/AppIconProvider.h"
#include "platform/SettingKeys.h"
#include "switching/PaletteImageProvider.h"
#include "ui/QmlEngine.h"

#include "windows/ScreenGeometry.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>

namespace kelo::app {

namespace {
const QUrl kNoticeView(QStringLiteral("qrc:/kelo/app/qml/PermissionNoticeView.qml"));
const QUrl kSwitcherView(QStringLiteral("qrc:/kelo/switching/qml/SwitcherHUD.qml"));
const QUrl kPaletteView(QStringLiteral("qrc:/kelo/switching/qml/CommandPaletteView.qml"));

// Hides a panel and frees it once control is back in the event loop: the
// panel may be the one whose button is being handled right now.
void retire(std::unique_ptr<KeyablePanel>& panel) {
    if (!panel)
        return;
    KeyablePanel* p = panel.release();
    p->hide();
    p->deleteLater();
}
} // namespace

QString AppDelegate::accessibilityMessage(const QString& problem) {
    const QString what =
        problem.isEmpty()
            ? QStringLiteral("This desktop does not let Kelo watch its keys or move its windows.")
            : problem;
    return what + QStringLiteral("\n\nKelo's key combinations and Super-drags start working by "
                                 "themselves once that is there — no relaunch needed.");
}

AppDelegate::AppDelegate(platform::Platform& platform, QObject* parent)
    : AppDelegate(platform, Services{}, parent) {}

AppDelegate::AppDelegate(platform::Platform& platform, Services services, QObject* parent)
    : QObject(parent), platform_(platform), services_(std::move(services)) {}

QQmlEngine& AppDelegate::qmlEngine() {
    if (engine_)
        return *engine_;
    engine_ = &ui::sharedQmlEngine();
    // Views outside the popover that call dismissPopover() reach this no-op.
    if (!engine_->rootContext()->contextObject())
        engine_->rootContext()->setContextObject(new PopoverEnvironment({}, engine_));
    // "image://appicon/<pid>" in every panel; it asks the current platform.
    if (!engine_->imageProvider(QStringLiteral("appicon")))
        engine_->addImageProvider(QStringLiteral("appicon"), new dragsnap::AppIconProvider);
    // "image://palette/..." in the command palette: icons and window pictures of
    // this delegate's palette, in place of any earlier delegate's.
    engine_->removeImageProvider(QStringLiteral("palette"));
    paletteImages_ = new switching::PaletteImageProvider(paletteState(), thumbnails());
    engine_->addImageProvider(QStringLiteral("palette"), paletteImages_);
    return *engine_;
}

AppDelegate::~AppDelegate() {
    // The engine outlives the delegate: no picture request may reach the
    // palette's state once it is gone.
    if (engine_ && engine_->imageProvider(QStringLiteral("palette")) == paletteImages_)
        engine_->removeImageProvider(QStringLiteral("palette"));
    if (workspaceObserver_)
        workspaceObserver_->stop();
    // The popover hides as it goes: no close handling on a half-gone delegate.
    if (statusPopover_)
        statusPopover_->disconnect(this);
    if (dragController_ && dragsnap::WindowDragController::current() == dragController_.get())
        dragsnap::WindowDragController::setCurrent(nullptr);
    if (hotkeyManager_ && HotkeyManager::current() == hotkeyManager_.get())
        HotkeyManager::setCurrent(nullptr);
}

windows::WindowResizeService& AppDelegate::resize() const {
    return services_.resize ? *services_.resize : windows::WindowResizeService::shared();
}

windows::SnapPreviewOverlay& AppDelegate::preview() const {
    return services_.preview ? *services_.preview : windows::SnapPreviewOverlay::shared();
}

void AppDelegate::applicationDidFinishLaunching() {
    if (launched_)
        return;
    launched_ = true;
    setActivationPolicyAccessory();
    setupStatusItem();
    setupPopover();
    setupHUDPanel();
    setupClipboardPanel();
    setupCommandPalettePanel();
    observeAppActivation();
    setupHotkeys();
    setupDragController();
    startClipboardService();
    pruneOldUsageEvents();
    seedRecentApps();
    runCheckAccessibility();
    startCleaningModeForTests();
    qCInfo(lcApp) << logtext::kRunning;
}

void AppDelegate::startCleaningModeForTests() {
    // The end-to-end tests' way into cleaning mode in the real program:
    // KELO_E2E_CLEANING_SECONDS=<seconds> starts one lock once launched, within the
    // setting's range, so it never locks for longer than a user could choose.
    bool ok = false;
    const qint64 asked = qEnvironmentVariable("KELO_E2E_CLEANING_SECONDS").toLongLong(&ok);
    if (!ok)
        return;
    const qint64 seconds = limitedValue(settingkeys::cleaningDuration, double(asked)).toLongLong();
    platform_.scheduler().post(
        [seconds] { cleaning::CleaningModeController::shared().start(seconds); });
}

void AppDelegate::applicationWillTerminate() {
    // The hotkey monitor ends with the process; the drag controller hides its
    // preview and picker on the way out, and the sampler's worker ends while
    // the counters it reads still exist.
    if (workspaceObserver_)
        workspaceObserver_->stop();
    if (dragController_)
        dragController_->stop();
    if (statusPopover_)
        systemMonitor().shutdown();
    qCDebug(lcApp) << logtext::kQuitting;
}

clipboard::ClipboardService& AppDelegate::clipboardService() const {
    return services_.clipboard ? *services_.clipboard : clipboard::ClipboardService::shared();
}

void AppDelegate::startClipboardService() {
    // Creating the service opens the store and notes the clipboard's change
    // count: what is on it now is not recorded.
    clipboardService().startPolling();
}

void AppDelegate::setupDragController() {
    auto& picker =
        services_.picker ? *services_.picker : dragsnap::DragTargetPickerOverlay::shared();
    dragController_ =
        std::make_unique<dragsnap::WindowDragController>(platform_, preview(), picker);
    dragsnap::WindowDragController::setCurrent(dragController_.get());
    dragController_->start();
}

void AppDelegate::setActivationPolicyAccessory() {
    // No main window: closing a panel must never end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::setupStatusItem() {
    statusItem_ = std::make_unique<StatusItem>(platform_.trayHost(), this);
    connect(statusItem_.get(), &StatusItem::clicked, this, &AppDelegate::toggleStatusPopover);
}

dashboard::SystemMonitor& AppDelegate::systemMonitor() const {
    return services_.monitor ? *services_.monitor : *ownMonitor_;
}

dashboard::MonitorControlService& AppDelegate::monitorControls() const {
    return services_.controls ? *services_.controls : *ownControls_;
}

void AppDelegate::setupPopover() {
    // The dashboard's services live as long as the delegate, one each.
    if (!services_.monitor) {
        ownMonitor_ = dashboard::SystemMonitor::make(platform_);
        dashboard::SystemMonitor::setShared(ownMonitor_.get());
    }
    if (!services_.controls) {
        ownControls_ = std::make_unique<dashboard::MonitorControlService>(platform_.audioOutput(),
                                                                          platform_.backlight());
        dashboard::MonitorControlService::setShared(ownControls_.get());
    }

    QPointer<AppDelegate> self(this);
    dashboard::StatusPopoverView::Actions actions;
    actions.dismissPopover = [self] {
        if (self)
            self->closeStatusPopover();
    };
    actions.startCleaningMode = [self](int seconds) {
        if (self)
            self->startCleaningMode(seconds);
    };
    actions.openSettingsWindow = [self] {
        if (self)
            self->openSettingsWindow();
    };
    actions.quit = [self] {
        if (self)
            self->quitApplication();
    };
    dashboardView_ = std::make_unique<dashboard::StatusPopoverView>(
        Settings::shared(), platform_.scheduler(), platform_.hostInfo(), std::move(actions));

    auto& workspaces =
        services_.workspaces ? *services_.workspaces : dashboard::WorkspaceService::shared();
    workspacesTile_ =
        std::make_unique<dashboard::WorkspacesTileState>(workspaces, platform_.scheduler());
    insightsTile_ = std::make_unique<dashboard::InsightsTileModel>(insights());
    // The suggestion names the switcher's key combination as it is bound now.
    ShortcutStore* shortcuts = services_.shortcuts ? services_.shortcuts : &ShortcutStore::shared();
    auto showSwitcherKeys = [tile = insightsTile_.get(), shortcuts] {
        tile->setSwitcherKeys(shortcuts->combo(HotkeyAction::toggleSwitcher).displayString());
    };
    showSwitcherKeys();
    connect(shortcuts, &ShortcutStore::mapChanged, insightsTile_.get(), showSwitcherKeys);

    statusPopover_ =
        std::make_unique<StatusPopover>([this]() -> QQmlEngine& { return qmlEngine(); },
                                        [self] {
                                            if (self)
                                                self->closeStatusPopover();
                                        });
    // Its views are made at the first opening: most sessions never open it.
    statusPopover_->setRootViewOnFirstOpen(
        {dashboard::kStatusPopoverViewUrl,
         {{QStringLiteral("view"), QVariant::fromValue<QObject*>(dashboardView_.get())},
          {QStringLiteral("monitor"), QVariant::fromValue<QObject*>(&systemMonitor())},
          {QStringLiteral("controls"), QVariant::fromValue<QObject*>(&monitorControls())},
          {QStringLiteral("workspaces"), QVariant::fromValue<QObject*>(workspacesTile_.get())},
          {QStringLiteral("insights"), QVariant::fromValue<QObject*>(insightsTile_.get())}},
         [scheduler = &platform_.scheduler()](QQmlContext& context) {
             dashboard::installDashboardQml(context, *scheduler);
         }});
    connect(statusPopover_.get(), &StatusPopover::closed, this, &AppDelegate::popoverDidClose);
}

void AppDelegate::toggleStatusPopover() {
    // No host shows the item: it has nothing to hang the popover from.
    if (!statusItem_ || !statusItem_->isInTray() || !statusPopover_)
        return;
    // A click on the tray item always closes the floating panels: one that kept
    // the keyboard would take the focus from the dashboard, which closes at once.
    hideFloatingPanels();
    if (statusPopover_->isShown()) {
        statusPopover_->closePopover();
        return;
    }
    openStatusPopover(statusItem_->geometry());
}

void AppDelegate::openStatusPopover(std::optional<QRect> anchor) {
    if (!statusPopover_ || statusPopover_->isShown())
        return;
    // Live figures, fresh sound and backlight values and today's usage before it shows.
    systemMonitor().start();
    monitorControls().refreshVolume();
    monitorControls().refreshBrightness();
    // A volume changed elsewhere shows while it is open.
    monitorControls().startFollowing();
    insights().refresh();
    statusPopover_->open(anchor);
}

void AppDelegate::startCleaningMode(int seconds) {
    cleaning::CleaningModeController::shared().start(seconds);
}

void AppDelegate::quitApplication() {
    QCoreApplication::quit();
}

void AppDelegate::closeStatusPopover() {
    if (statusPopover_)
        statusPopover_->closePopover();
}

void AppDelegate::popoverDidClose() {
    // The one place the sampler stops, and the sound stops being followed.
    systemMonitor().stop();
    monitorControls().stopFollowing();
    qCDebug(lcApp) << "popover closed";
}

void AppDelegate::setupHotkeys() {
    ShortcutStore* store = services_.shortcuts ? services_.shortcuts : &ShortcutStore::shared();
    hotkeyManager_ = std::make_unique<HotkeyManager>(platform_, store);
    QPointer<AppDelegate> self(this);
    hotkeyManager_->onShrinkWindow = [self] {
        if (self)
            self->stepResizeFrontWindow(true);
    };
    hotkeyManager_->onGrowWindow = [self] {
        if (self)
            self->stepResizeFrontWindow(false);
    };
    hotkeyManager_->onResize = [self](windows::WindowLayout layout) {
        if (self)
            self->applyLayout(layout);
    };
    hotkeyManager_->onClipboard = [self] {
        if (self && self->clipboardPanel_)
            self->clipboardPanel_->toggle();
    };
    hotkeyManager_->onToggleSwitcher = [self] {
        if (self && self->switcher_)
            self->switcher_->toggle();
    };
    hotkeyManager_->onCommandPalette = [self] {
        if (self && self->palette_)
            self->palette_->toggle();
    };
    // Mirrors what each panel's toggle does: a panel not shown now is shown.
    hotkeyManager_->opensPanelNow = [self](HotkeyAction action) {
        if (!self)
            return false;
        // A panel not made yet is made by this opening.
        switch (action) {
        case HotkeyAction::toggleSwitcher:
            return self->switcher_ && self->switcher_->wouldShow();
        case HotkeyAction::clipboardHistory:
            return self->clipboardPanel_ && self->clipboardPanel_->wouldShow();
        case HotkeyAction::commandPalette:
            return self->palette_ && self->palette_->wouldShow();
        default:
            return false;
        }
    };
    HotkeyManager::setCurrent(hotkeyManager_.get());
    hotkeyManager_->start();
}

void AppDelegate::togglePanel(QWindow* panel, const std::function<void()>& show,
                              const std::function<void()>& hide) {
    ui::FloatingPanel::toggle(panel && panel->isVisible(), show, hide);
}

dashboard::WorkflowInsightsService& AppDelegate::insights() const {
    return services_.insights ? *services_.insights : dashboard::WorkflowInsightsService::shared();
}

switching::HUDState& AppDelegate::hudState() const {
    return services_.hud ? *services_.hud : switching::HUDState::shared();
}

void AppDelegate::setupHUDPanel() {
    switcher_ =
        std::make_unique<switching::AppSwitcher>(platform_, hudState(), resize(), preview());
    auto factory = services_.switcherSurface;
    if (!factory) {
        factory = [this](switching::HUDState& state) -> std::unique_ptr<ui::PanelSurface> {
            auto window = std::make_unique<PanelWindow>(
                qmlEngine(), platform_.screens(), kSwitcherView,
                QVariantMap{{QStringLiteral("hud"), QVariant::fromValue(&state)}},
                QStringLiteral("App Switcher"));
            if (!window->isValid())
                return nullptr;
            return window;
        };
    }
    switcher_->setupHUDPanel(factory);
}

void AppDelegate::setupClipboardPanel() {
    clipboardPanel_ = std::make_unique<clipboard::ClipboardPanel>(platform_, clipboardService());
    QPointer<AppDelegate> self(this);
    // Opening the clipboard history closes the app switcher.
    clipboardPanel_->onShow = [self] {
        if (self)
            self->hideHUD();
    };
    auto factory = services_.clipboardSurface;
    if (!factory) {
        factory = [this](clipboard::ClipboardService& service,
                         clipboard::ClipboardHistoryModel& model) {
            return makeClipboardPanelSurface(qmlEngine(), platform_.screens(), service, model);
        };
    }
    clipboardPanel_->setupClipboardPanel(factory);
}

void AppDelegate::showClipboardPanel() {
    if (clipboardPanel_)
        clipboardPanel_->showClipboardPanel();
}

void AppDelegate::hideClipboardPanel() {
    if (clipboardPanel_)
        clipboardPanel_->hideClipboardPanel();
}

void AppDelegate::showHUD() {
    if (switcher_)
        switcher_->showHUD();
}

void AppDelegate::hideHUD() {
    if (switcher_)
        switcher_->hideHUD();
}

switching::CommandPaletteState& AppDelegate::paletteState() const {
    return services_.palette ? *services_.palette : switching::CommandPaletteState::shared();
}

switching::WindowThumbnails& AppDelegate::thumbnails() const {
    return services_.thumbnails ? *services_.thumbnails : switching::WindowThumbnails::shared();
}

void AppDelegate::setupCommandPalettePanel() {
    palette_ = std::make_unique<switching::CommandPalette>(platform_, paletteState(), thumbnails());
    QPointer<AppDelegate> self(this);
    palette_->hideOtherPanels = [self] {
        if (!self)
            return;
        self->hideHUD();
        self->hideClipboardPanel();
    };
    palette_->showPermissionNotice = [self](const QString& title, const QString& message,
                                            const QString& link) {
        if (self)
            self->showPermissionNotice(title, message, link);
    };
    palette_->noticeShown = [self] {
        return self && self->permissionNoticePanel_ && self->permissionNoticePanel_->isVisible();
    };
    auto factory = services_.paletteSurface;
    if (!factory) {
        factory =
            [this](switching::CommandPaletteState& state) -> std::unique_ptr<ui::PanelSurface> {
            auto window = std::make_unique<PanelWindow>(
                qmlEngine(), platform_.screens(), kPaletteView,
                QVariantMap{{QStringLiteral("paletteState"), QVariant::fromValue(&state)},
                            {QStringLiteral("thumbnails"), QVariant::fromValue(&thumbnails())}},
                QStringLiteral("Command Palette"));
            if (!window->isValid())
                return nullptr;
            return window;
        };
    }
    palette_->setupCommandPalettePanel(factory);
}

void AppDelegate::hideFloatingPanels() {
    hideHUD();
    hideClipboardPanel();
    hideCommandPalette();
}

void AppDelegate::showCommandPalette() {
    if (palette_)
        palette_->showCommandPalette();
}

void AppDelegate::hideCommandPalette() {
    if (palette_)
        palette_->hideCommandPalette();
}

void AppDelegate::observeAppActivation() {
    QPointer<AppDelegate> self(this);
    workspaceObserver_ = std::make_unique<switching::AppActivationObserver>(
        platform_.applications(), hudState(), [self](const platform::RunningApp& app) {
            if (self)
                self->insights().recordActivation(app);
        });
    workspaceObserver_->start();
}

void AppDelegate::pruneOldUsageEvents() {
    // The store opened with the popover's workspaces, or falls back to memory.
    insights().pruneOldEvents();
}

void AppDelegate::seedRecentApps() {
    switching::seedRecentApps(hudState(), platform_.applications());
}

std::optional<platform::ScreenInfo> AppDelegate::mainOrFirstScreen() {
    return windows::ScreenGeometry::mainOrFirst(platform_.screens());
}

std::optional<platform::ScreenInfo>
AppDelegate::screenShowing(const Rect& frame, std::optional<platform::ScreenInfo> fallback) {
    return windows::ScreenGeometry::screenShowing(frame, platform_.screens().screens(),
                                                  std::move(fallback));
}

void AppDelegate::applyLayout(windows::WindowLayout layout) {
    // The window's move goes out before anything else: what only the partner and
    // the preview need is looked up once it has.
    std::optional<platform::Pid> frontPid;
    auto placed = resize().snap(layout, &frontPid);
    auto previewScreen = mainOrFirstScreen();
    std::optional<Rect> frame = placed;
    if (!frame && previewScreen)
        frame = resize().layoutFrame(layout, *previewScreen);
    if (!frame)
        return;

    // Only a window that really moved gets a partner: with nothing placed, the
    // partner search would move the user's own window into the other half.
    std::optional<Rect> partner;
    if (auto other = windows::opposite(layout); other && placed) {
        double fraction = 0.5;
        if (resize().lastCycleLayout() == layout && resize().lastCycleFraction())
            fraction = 1.0 - *resize().lastCycleFraction();
        partner = resize().snapPartner(frontPid, *other, fraction);
    }

    auto indicator = resize().cycleIndicator(layout);
    // Drawn where the window went, which need not be the main screen.
    auto screen = placed ? screenShowing(*placed, previewScreen) : previewScreen;
    if (screen)
        preview().flash(*frame, partner, indicator, *screen);
}

void AppDelegate::stepResizeFrontWindow(bool shrink) {
    auto result = resize().stepResize(shrink);
    if (!result)
        return;
    if (auto screen = screenShowing(result->frame, mainOrFirstScreen()))
        preview().flash(result->frame, std::nullopt, result->label, *screen);
}

void AppDelegate::openSettingsWindow() {
    closeStatusPopover();
    hideFloatingPanels();
    if (!settingsWindow_) {
        if (!services_.settingsWindow)
            return;
        QPointer<AppDelegate> self(this);
        ShortcutStore& store = services_.shortcuts ? *services_.shortcuts : ShortcutStore::shared();
        settingsWindow_ =
            services_.settingsWindow({platform_, qmlEngine(), store,
                                      [self](bool hold) {
                                          if (self && self->hotkeyManager_)
                                              self->hotkeyManager_->setSuspended(hold);
                                      },
                                      hotkeyManager_.get()});
        if (!settingsWindow_)
            return;
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->requestActivate();
}

void AppDelegate::checkAccessibility() {
    if (platform_.permissions().accessibilityTrusted())
        return;
    QPointer<AppDelegate> self(this);
    noticeTimer_ = platform_.scheduler().singleShot(kNoticeDelay, [self] {
        if (self)
            self->showAccessibilityNotice();
    });
}

void AppDelegate::showAccessibilityNotice() {
    showPermissionNotice(kAccessibilityTitle,
                         accessibilityMessage(platform_.permissions().accessProblem()),
                         kAccessibilitySettingsLink);
}

void AppDelegate::showPermissionNotice(const QString& title, const QString& message,
                                       const QString& settingsLink) {
    auto screen = mainOrFirstScreen();
    if (!screen) {
        qCWarning(lcApp) << "no screen to show the notice on:" << title;
        return;
    }
    auto panel = std::make_unique<KeyablePanel>();
    const bool translucent = platform_.screens().compositingActive();
    panel->setTranslucent(translucent);
    if (!panel->setContent(qmlEngine(), kNoticeView,
                           {{"title", title}, {"message", message}, {"translucent", translucent}}))
        return;
    QQuickItem* root = panel->contentRoot();
    connect(root, SIGNAL(openSettings()), this, SLOT(noticeOpenSettings()));
    connect(root, SIGNAL(dismiss()), this, SLOT(noticeDismiss()));

    // Centred on the screen's whole frame. Screen frames are bottom-left based;
    // the window wants top-left, in its own logical pixels.
    QSize size = panel->fittingSize();
    auto all = platform_.screens().screens();
    double primaryHeight = all.empty() ? screen->frame.height : all.front().frame.height;
    double ratio = screen->devicePixelRatio > 0 ? screen->devicePixelRatio : 1.0;
    const Rect& f = screen->frame;
    double w = size.width() * ratio;
    double h = size.height() * ratio;
    Rect bottomLeft{f.minX() + (f.width - w) / 2, f.minY() + (f.height - h) / 2, w, h};
    Rect topLeft = flipped(bottomLeft, primaryHeight);
    panel->setPosition(qRound(topLeft.x / ratio), qRound(topLeft.y / ratio));

    retire(permissionNoticePanel_);
    noticeLink_ = settingsLink;
    panel->show();
    panel->raise();
    panel->requestActivate();
    permissionNoticePanel_ = std::move(panel);
}

void AppDelegate::openPermissionSettings(const QString& settingsLink) {
    QUrl url(settingsLink, QUrl::StrictMode);
    if (!settingsLink.isEmpty() && url.isValid() && !url.scheme().isEmpty()) {
        if (services_.openUrl)
            services_.openUrl(url);
        else
            QDesktopServices::openUrl(url);
    }
    closePermissionNotice();
}

void AppDelegate::closePermissionNotice() {
    const bool wasShown = permissionNoticePanel_ != nullptr;
    retire(permissionNoticePanel_);
    if (wasShown && palette_)
        palette_->noticeClosed();
}

void AppDelegate::noticeOpenSettings() {
    openPermissionSettings(noticeLink_);
}

void AppDelegate::noticeDismiss() {
    closePermissionNotice();
}

} // namespace kelo::app
