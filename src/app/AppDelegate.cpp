#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/PanelWindow.h"
#include "app/PopoverEnvironment.h"
#include "dashboard/DashboardQml.h"

#include "cleaning/CleaningModeController.h"
#include "dragsnap/AppIconProvider.h"

#include "windows/ScreenGeometry.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>

namespace kelo::app {

namespace {
const QUrl kNoticeView(QStringLiteral("qrc:/kelo/app/qml/PermissionNoticeView.qml"));
const QUrl kSwitcherView(QStringLiteral("qrc:/kelo/switching/qml/SwitcherHUD.qml"));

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

const QString& AppDelegate::accessibilityMessage() {
    static const QString text = QStringLiteral(
        "Kelo needs Accessibility access to intercept keyboard shortcuts (⌃⌥+arrows, ⌥Space)."
        "\n\nGo to System Settings → Privacy & Security → Accessibility, then enable Kelo."
        "\n\nShortcuts will activate automatically once permission is granted — no relaunch "
        "needed.");
    return text;
}

AppDelegate::AppDelegate(platform::Platform& platform, QObject* parent)
    : AppDelegate(platform, Services{}, parent) {}

AppDelegate::AppDelegate(platform::Platform& platform, Services services, QObject* parent)
    : QObject(parent), platform_(platform), services_(std::move(services)) {
    // Views outside the popover that call dismissPopover() reach this no-op.
    engine_.rootContext()->setContextObject(new PopoverEnvironment({}, &engine_));
    // "image://appicon/<pid>" in every panel.
    engine_.addImageProvider(QStringLiteral("appicon"), new dragsnap::AppIconProvider);
}

AppDelegate::~AppDelegate() {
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
    observeAppActivation();
    setupHotkeys();
    setupDragController();
    pruneOldUsageEvents();
    seedRecentApps();
    runCheckAccessibility();
    startCleaningModeForTests();
    qCInfo(lcApp) << "Kelo is running";
}

void AppDelegate::startCleaningModeForTests() {
    // The end-to-end tests' way into cleaning mode in the real program:
    // KELO_E2E_CLEANING_SECONDS=<seconds> starts one lock once launched.
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable("KELO_E2E_CLEANING_SECONDS").toLongLong(&ok);
    if (!ok)
        return;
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
    qCDebug(lcApp) << "Kelo is quitting";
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

    statusPopover_ = std::make_unique<StatusPopover>(engine_, [self] {
        if (self)
            self->closeStatusPopover();
    });
    dashboard::installDashboardQml(engine_);
    statusPopover_->setRootView(
        dashboard::kStatusPopoverViewUrl,
        {{QStringLiteral("view"), QVariant::fromValue<QObject*>(dashboardView_.get())},
         {QStringLiteral("monitor"), QVariant::fromValue<QObject*>(&systemMonitor())},
         {QStringLiteral("controls"), QVariant::fromValue<QObject*>(&monitorControls())}});
    connect(statusPopover_.get(), &StatusPopover::closed, this, &AppDelegate::popoverDidClose);
}

void AppDelegate::toggleStatusPopover() {
    // No host shows the item: it has nothing to hang the popover from.
    if (!statusItem_ || !statusItem_->isInTray() || !statusPopover_)
        return;
    // A click on the tray item always closes the switcher.
    hideHUD();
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
    insights().refresh();
    statusPopover_->open(anchor);
}

void AppDelegate::startCleaningMode(int seconds) {
    cleaning::CleaningModeController::shared().start(seconds);
}

void AppDelegate::openSettingsWindow() {
    qCDebug(lcApp) << "settings window requested";
}

void AppDelegate::quitApplication() {
    QCoreApplication::quit();
}

void AppDelegate::closeStatusPopover() {
    if (statusPopover_)
        statusPopover_->closePopover();
}

void AppDelegate::popoverDidClose() {
    // The one place the sampler stops.
    systemMonitor().stop();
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
    hotkeyManager_->onToggleSwitcher = [self] {
        if (self && self->switcher_)
            self->switcher_->toggle();
    };
    HotkeyManager::setCurrent(hotkeyManager_.get());
    hotkeyManager_->start();
}

void AppDelegate::togglePanel(QWindow* panel, const std::function<void()>& show,
                              const std::function<void()>& hide) {
    switching::FloatingPanel::toggle(panel && panel->isVisible(), show, hide);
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
        factory = [this](switching::HUDState& state) -> std::unique_ptr<switching::PanelSurface> {
            auto window = std::make_unique<PanelWindow>(
                engine_, platform_.screens(), kSwitcherView,
                QVariantMap{{QStringLiteral("hud"), QVariant::fromValue(&state)}},
                QStringLiteral("App Switcher"));
            if (!window->isValid())
                return nullptr;
            return window;
        };
    }
    switcher_->setupHUDPanel(factory);
}

void AppDelegate::showHUD() {
    if (switcher_)
        switcher_->showHUD();
}

void AppDelegate::hideHUD() {
    if (switcher_)
        switcher_->hideHUD();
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
    // The first use of the store: it opens here, or falls back to memory.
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
    auto front = platform_.applications().frontmostApp();
    std::optional<platform::Pid> frontPid;
    if (front)
        frontPid = front->pid;
    auto previewScreen = mainOrFirstScreen();

    auto placed = resize().snap(layout);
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
    showPermissionNotice(kAccessibilityTitle, accessibilityMessage(), kAccessibilitySettingsLink);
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
    if (!panel->setContent(engine_, kNoticeView,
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
    retire(permissionNoticePanel_);
}

void AppDelegate::noticeOpenSettings() {
    openPermissionSettings(noticeLink_);
}

void AppDelegate::noticeDismiss() {
    closePermissionNotice();
}

} // namespace kelo::app
