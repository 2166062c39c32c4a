// AppDelegate's launch steps that make the panels: the popover with the
// dashboard's state, the switcher, the clipboard history and the palette, each
// with the window its view is made in at its first opening.
#include "app/AppDelegate.h"

#include "app/ClipboardPanelSurface.h"
#include "app/PanelWindow.h"
#include "dashboard/DashboardQml.h"
#include "switching/SwitchingViews.h"

#include <QQmlContext>

namespace kelo::app {

namespace {
// A panel as the stack of panels drives it: `panel` answers its floating panel
// (made at its first show), `hide` is its own hide.
ui::PanelStack::Member stackMember(std::function<ui::FloatingPanel*()> panel,
                                   std::function<void()> hide) {
    // Each callback asks `panel` anew rather than holding a panel, because the panel is made at
    // its first show; until then `panel` answers null and the callbacks report not shown or do
    // nothing.
    ui::PanelStack::Member m;
    m.isShown = [panel] {
        ui::FloatingPanel* p = panel();
        return p && p->isShown();
    };
    m.takeKeyboard = [panel] {
        if (ui::FloatingPanel* p = panel())
            p->surface().makeKeyAndOrderFront();
    };
    m.letKeyboardGo = [panel] {
        if (ui::FloatingPanel* p = panel())
            p->surface().resignKey();
    };
    // The hide is the panel owner's own, so the stack's hide runs the same steps as any other
    // close.
    m.hide = std::move(hide);
    return m;
}
} // namespace

// A monitor or controls given in services_ is used as it is; only when none is given does the
// delegate make its own, keep it in ownMonitor_ or ownControls_, and install it as the shared one.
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

    // Every action checks this guard first: an action run after the delegate is destroyed does
    // nothing instead of calling into a gone object.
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

    // Workspaces given in services_ win over the shared service; the tile only holds a reference,
    // so whichever is used must outlive it.
    auto& workspaces =
        services_.workspaces ? *services_.workspaces : dashboard::WorkspaceService::shared();
    workspacesTile_ =
        std::make_unique<dashboard::WorkspacesTileState>(workspaces, platform_.scheduler());
    insightsTile_ = std::make_unique<dashboard::InsightsTileModel>(insights());
    // The suggestion names the switcher's key combination as it is bound now.
    ShortcutStore* shortcuts = services_.shortcuts ? services_.shortcuts : &ShortcutStore::shared();
    // The tile, the store and the layout are captured as plain pointers; both connections below
    // use the tile as their context object, so they end when the tile is destroyed.
    auto showSwitcherKeys = [tile = insightsTile_.get(), shortcuts,
                             layout = &platform_.keyboardLayout()] {
        tile->setSwitcherKeys(shortcuts->combo(HotkeyAction::toggleSwitcher).displayString(layout));
    };
    // Run once now so the suggestion names a combination before any map or layout change arrives.
    showSwitcherKeys();
    connect(shortcuts, &ShortcutStore::mapChanged, insightsTile_.get(), showSwitcherKeys);
    // ...and names its key as the keyboard's layout of the moment gives it.
    connect(&platform_.keyboardLayout(), &platform::KeyboardLayout::changed, insightsTile_.get(),
            showSwitcherKeys);

    // The engine comes through a callback, so qmlEngine() runs only when the popover asks for it;
    // the close callback is guarded like the actions.
    statusPopover_ =
        std::make_unique<StatusPopover>([this]() -> QQmlEngine& { return qmlEngine(); },
                                        [self] {
                                            if (self)
                                                self->closeStatusPopover();
                                        });
    // Its views are made at the first opening: most sessions never open it.
    statusPopover_->setRootViewOnFirstOpen(
        {dashboard::statusPopoverViewUrl(),
         {{QStringLiteral("view"), QVariant::fromValue<QObject*>(dashboardView_.get())},
          {QStringLiteral("monitor"), QVariant::fromValue<QObject*>(&systemMonitor())},
          {QStringLiteral("controls"), QVariant::fromValue<QObject*>(&monitorControls())},
          {QStringLiteral("workspaces"), QVariant::fromValue<QObject*>(workspacesTile_.get())},
          {QStringLiteral("insights"), QVariant::fromValue<QObject*>(insightsTile_.get())}},
         [scheduler = &platform_.scheduler()](QQmlContext& context) {
             // Runs on the context the popover's views are made in, so the dashboard's QML gets
             // the app's scheduler.
             dashboard::installDashboardQml(context, *scheduler);
         }});
    // Every close ends in popoverDidClose, whichever way the popover was closed.
    connect(statusPopover_.get(), &StatusPopover::closed, this, &AppDelegate::popoverDidClose);
}

void AppDelegate::setupHUDPanel() {
    switcher_ =
        std::make_unique<switching::AppSwitcher>(platform_, hudState(), resize(), preview());
    // A surface factory given in services_ replaces the real window; the default makes a
    // PanelWindow and answers null when its view fails to load, leaving the switcher without a
    // surface.
    auto factory = services_.switcherSurface;
    if (!factory) {
        factory = [this](switching::HUDState& state) -> std::unique_ptr<ui::PanelSurface> {
            auto window = std::make_unique<PanelWindow>(
                qmlEngine(), platform_.screens(), switching::switcherViewUrl(),
                QVariantMap{{QStringLiteral("hud"), QVariant::fromValue(&state)}},
                QStringLiteral("App Switcher"));
            if (!window->isValid())
                return nullptr;
            return window;
        };
    }
    switcher_->setupHUDPanel(factory);

    QPointer<AppDelegate> self(this);
    // The id the stack hands back is what onShow and onHidden report under, tying them to this
    // member.
    const auto id = panelStack_.add(stackMember(
        [self]() -> ui::FloatingPanel* {
            // Null when the delegate is gone or the switcher has not been made, so the stack sees
            // the panel as not shown.
            return self && self->switcher_ ? self->switcher_->hudPanel() : nullptr;
        },
        [self] {
            if (self)
                self->hideHUD();
        }));
    // Opening the switcher hides nothing: it opens over the palette or the
    // clipboard history, which let it have the keyboard.
    switcher_->onShow = [self, id] {
        if (self)
            self->panelStack_.showing(id);
    };
    // The way the panel was left is passed on, so the stack can act on it.
    switcher_->onHidden = [self, id](ui::PanelExit exit) {
        if (self)
            self->panelStack_.hidden(id, exit);
    };
}

void AppDelegate::setupClipboardPanel() {
    clipboardPanel_ = std::make_unique<clipboard::ClipboardPanel>(platform_, clipboardService());
    QPointer<AppDelegate> self(this);
    // Here the stack member and the show and hide callbacks are wired before setupClipboardPanel
    // runs, where the switcher is set up first.
    const auto id = panelStack_.add(stackMember(
        [self]() -> ui::FloatingPanel* {
            return self && self->clipboardPanel_ ? self->clipboardPanel_->panel() : nullptr;
        },
        [self] {
            if (self)
                self->hideClipboardPanel();
        }));
    // Opening the clipboard history closes the app switcher.
    clipboardPanel_->onShow = [self, id] {
        if (!self)
            return;
        // The stack is told first, then the switcher hides, as the comment above requires.
        self->panelStack_.showing(id);
        self->hideHUD();
    };
    clipboardPanel_->onHidden = [self, id](ui::PanelExit exit) {
        if (self)
            self->panelStack_.hidden(id, exit);
    };
    auto factory = services_.clipboardSurface;
    if (!factory) {
        factory = [this](clipboard::ClipboardService& service,
                         clipboard::ClipboardHistoryModel& model) {
            // makeClipboardPanelSurface puts this service's image provider on the engine in place
            // of any earlier one before making the window.
            return makeClipboardPanelSurface(qmlEngine(), platform_.screens(), service, model);
        };
    }
    clipboardPanel_->setupClipboardPanel(factory);
}

void AppDelegate::setupCommandPalettePanel() {
    palette_ = std::make_unique<switching::CommandPalette>(platform_, paletteState(), thumbnails());
    QPointer<AppDelegate> self(this);
    const auto id = panelStack_.add(stackMember(
        [self]() -> ui::FloatingPanel* {
            return self && self->palette_ ? self->palette_->commandPalettePanel() : nullptr;
        },
        [self] {
            if (self)
                self->hideCommandPalette();
        }));
    // The palette closes the switcher and the clipboard history as it opens; the popover is not
    // touched here.
    palette_->hideOtherPanels = [self, id] {
        if (!self)
            return;
        self->panelStack_.showing(id);
        self->hideHUD();
        self->hideClipboardPanel();
    };
    palette_->onHidden = [self, id](ui::PanelExit exit) {
        if (self)
            self->panelStack_.hidden(id, exit);
    };
    // The palette's notice goes through the delegate's one notice panel, so it replaces whichever
    // notice is on screen.
    palette_->showPermissionNotice = [self](const QString& title, const QString& message,
                                            const QString& link) {
        if (self)
            self->showPermissionNotice(title, message, link);
    };
    // True only while a notice panel exists and is visible; false once the delegate is gone.
    palette_->noticeShown = [self] {
        return self && self->permissionNoticePanel_ && self->permissionNoticePanel_->isVisible();
    };
    auto factory = services_.paletteSurface;
    if (!factory) {
        factory =
            [this](switching::CommandPaletteState& state) -> std::unique_ptr<ui::PanelSurface> {
            // Unlike the switcher's window, the palette's also gets the thumbnails, next to its
            // state.
            auto window = std::make_unique<PanelWindow>(
                qmlEngine(), platform_.screens(), switching::paletteViewUrl(),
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

} // namespace kelo::app
