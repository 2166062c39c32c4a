#pragma once

#include "app/HotkeyManager.h"
#include "app/KeyablePanel.h"
#include "app/ShortcutStore.h"
#include "app/StatusItem.h"
#include "app/StatusPopover.h"
#include "clipboard/ClipboardPanel.h"
#include "clipboard/ClipboardService.h"
#include "dashboard/InsightsTileModel.h"
#include "dashboard/MonitorControlService.h"
#include "dashboard/StatusPopoverView.h"
#include "dashboard/SystemMonitor.h"
#include "dashboard/WorkflowInsightsService.h"
#include "dashboard/WorkspaceService.h"
#include "dashboard/WorkspacesTileState.h"
#include "dragsnap/DragTargetPickerOverlay.h"
#include "dragsnap/WindowDragController.h"
#include "switching/AppSwitcher.h"
#include "switching/CommandPalette.h"
#include "switching/CommandPaletteState.h"
#include "switching/HUDState.h"
#include "switching/RecentApps.h"
#include "switching/WindowThumbnails.h"
#include "ui/PanelStack.h"

#include "platform/Platform.h"
#include "windows/SnapPreviewOverlay.h"
#include "windows/WindowLayout.h"
#include "windows/WindowResizeService.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

namespace kelo::app {

// The one object that builds and owns every visible surface and wires the
// subsystems together at launch: the tray item, the popover, the panels, the
// permission notice and the hotkey manager. Main thread only.
//
// Later subsystems join here: their panels are built in the launch sequence
// between setupPopover() and setupHotkeys() (AppPanelSetup.cpp), their hotkey
// callbacks are wired in setupHotkeys() (AppHotkeyDispatch.cpp), and their
// teardown goes in applicationWillTerminate() (AppShutdown.cpp).
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Opens a settings link; false when nothing opened.
    using UrlOpener = std::function<bool(const QUrl&)>;

    // What the settings window is made from, on its first request.
    struct SettingsWindowRequest {
        platform::Platform& platform;
        QQmlEngine& engine;
        ShortcutStore& shortcuts;
        // Holds the hotkeys back while a combination is being recorded.
        std::function<void(bool)> suspendHotkeys;
        // Which combinations another program holds; null before the hotkeys started.
        HotkeyManager* hotkeys = nullptr;
    };
    using SettingsWindowFactory =
        std::function<std::unique_ptr<QWindow>(const SettingsWindowRequest&)>;

    struct Services {
        windows::WindowResizeService* resize = nullptr;         // null: shared()
        windows::SnapPreviewOverlay* preview = nullptr;         // null: shared()
        ShortcutStore* shortcuts = nullptr;                     // null: shared()
        dragsnap::DragTargetPickerOverlay* picker = nullptr;    // null: shared()
        clipboard::ClipboardService* clipboard = nullptr;       // null: shared()
        UrlOpener openUrl;                                      // empty: QDesktopServices
        switching::HUDState* hud = nullptr;                     // null: shared()
        dashboard::WorkflowInsightsService* insights = nullptr; // null: shared()
        dashboard::WorkspaceService* workspaces = nullptr;      // null: shared()
        dashboard::SystemMonitor* monitor = nullptr;            // null: made at launch
        dashboard::MonitorControlService* controls = nullptr;   // null: made at launch
        // The switcher's window; empty: a PanelWindow with SwitcherHUD.
        switching::AppSwitcher::SurfaceFactory switcherSurface;
        // The clipboard panel's window; empty: a PanelWindow with ClipboardHistoryView.
        clipboard::ClipboardPanel::SurfaceFactory clipboardSurface;
        switching::CommandPaletteState* palette = nullptr; // null: shared()
        switching::WindowThumbnails* thumbnails = nullptr; // null: shared()
        // The palette's window; empty: a PanelWindow with CommandPaletteView.
        switching::CommandPalette::SurfaceFactory paletteSurface;
        SettingsWindowFactory settingsWindow; // empty: no settings window
    };

    explicit AppDelegate(platform::Platform& platform, QObject* parent = nullptr);
    AppDelegate(platform::Platform& platform, Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence, once, when the event loop starts.
    void applicationDidFinishLaunching();
    // Before the process ends (the application's aboutToQuit).
    void applicationWillTerminate();

    // The tray item's action, and the popover's close.
    void toggleStatusPopover();
    // Starts the sampler, refreshes sound and backlight, then shows the
    // popover under `anchor` (else at the pointer).
    void openStatusPopover(std::optional<QRect> anchor);
    void closeStatusPopover();
    // After every close of the popover.
    void popoverDidClose();

    // The popover's Settings button: closes the popover, makes the settings
    // window on the first request, and brings it to the front with the keyboard.
    virtual void openSettingsWindow();
    QWindow* settingsWindow() const { return settingsWindow_.get(); }

    // The permission notice.
    void checkAccessibility();
    void showAccessibilityNotice();
    void showPermissionNotice(const QString& title, const QString& message,
                              const QString& settingsLink);
    void openPermissionSettings(const QString& settingsLink);
    void closePermissionNotice();
    // Whether the notice on screen is the one about a missing system tray.
    bool showsNoTrayNotice() const { return noticeIsNoTray_; }

    // The hotkey handlers.
    void applyLayout(windows::WindowLayout layout);
    void stepResizeFrontWindow(bool shrink);
    // Hides the panel when it exists and is shown, else shows it.
    static void togglePanel(QWindow* panel, const std::function<void()>& show,
                            const std::function<void()>& hide);

    // The app switcher.
    void showHUD();
    void hideHUD();
    void showClipboardPanel();
    void hideClipboardPanel();
    clipboard::ClipboardPanel* clipboardPanel() const { return clipboardPanel_.get(); }
    switching::AppSwitcher* appSwitcher() const { return switcher_.get(); }
    switching::HUDState& hudState() const;
    switching::AppActivationObserver* workspaceObserver() const { return workspaceObserver_.get(); }

    // The command palette.
    void showCommandPalette();
    void hideCommandPalette();
    // The switcher, the clipboard history and the palette: each of Kelo's other
    // windows (the dashboard, the settings window) opens with none of them above it.
    void hideFloatingPanels();
    switching::CommandPalette* commandPalette() const { return palette_.get(); }
    switching::CommandPaletteState& paletteState() const;
    switching::WindowThumbnails& thumbnails() const;

    StatusItem* statusItem() const { return statusItem_.get(); }
    StatusPopover* statusPopover() const { return statusPopover_.get(); }
    HotkeyManager* hotkeyManager() const { return hotkeyManager_.get(); }
    dragsnap::WindowDragController* dragController() const { return dragController_.get(); }
    KeyablePanel* permissionNoticePanel() const { return permissionNoticePanel_.get(); }
    dashboard::StatusPopoverView* dashboardView() const { return dashboardView_.get(); }
    dashboard::WorkspacesTileState* workspacesTile() const { return workspacesTile_.get(); }
    dashboard::InsightsTileModel* insightsTile() const { return insightsTile_.get(); }
    dashboard::SystemMonitor& systemMonitor() const;
    dashboard::MonitorControlService& monitorControls() const;
    // The engine every view of the application shares (ui::sharedQmlEngine),
    // with what the delegate's views find in it; made by the first view that
    // needs it, not at launch.
    QQmlEngine& qmlEngine();

    // X11 grants nothing to ask for: the notice says what the desktop lacks.
    static inline const QString kAccessibilityTitle = QStringLiteral("Desktop Support Missing");
    // `problem`: what is missing and what to start (Permissions::accessProblem).
    static QString accessibilityMessage(const QString& problem);
    // No desktop settings page grants this on X11: the link is empty, so the
    // notice's button opens nothing and only closes the notice.
    static inline const QString kAccessibilitySettingsLink = QString();
    static constexpr std::chrono::milliseconds kNoticeDelay{500};
    // Without a system tray the dashboard and the settings cannot be reached. At
    // login the panel often starts after Kelo, so only a tray still missing this
    // long after the launch is worth a notice; the notice goes when one appears.
    static constexpr std::chrono::milliseconds kNoTrayNoticeDelay{5000};
    static inline const QString kNoTrayTitle = QStringLiteral("No System Tray");
    // `keysWork`: the key combinations are being watched.
    static QString noTrayMessage(bool keysWork);

protected:
    // The launch steps, in their order (overridable so the order can be watched).
    virtual void setActivationPolicyAccessory();
    virtual void setupStatusItem();
    virtual void setupPopover();
    virtual void setupHUDPanel();
    virtual void setupClipboardPanel();
    virtual void setupCommandPalettePanel();
    virtual void observeAppActivation();
    virtual void setupHotkeys();
    virtual void setupDragController();
    virtual void pruneOldUsageEvents();
    virtual void startClipboardService();
    virtual void seedRecentApps();
    virtual void runCheckAccessibility() { checkAccessibility(); }
    // The dashboard footer's buttons: keyboard cleaning mode for that long, the
    // settings window (openSettingsWindow, above), and quitting.
    virtual void startCleaningMode(int seconds);
    virtual void quitApplication();
    virtual void startCleaningModeForTests();

private slots:
    void noticeOpenSettings();
    void noticeDismiss();

private:
    // Arms the no-tray notice when the desktop has no tray at the launch.
    void watchForTray();
    void noTrayTimeUp();
    void trayAppeared();

private:
    windows::WindowResizeService& resize() const;
    windows::SnapPreviewOverlay& preview() const;
    clipboard::ClipboardService& clipboardService() const;
    dashboard::WorkflowInsightsService& insights() const;
    // The screen that holds most of `frame` (screen coordinates), else `fallback`.
    std::optional<platform::ScreenInfo> screenShowing(const Rect& frame,
                                                      std::optional<platform::ScreenInfo> fallback);
    std::optional<platform::ScreenInfo> mainOrFirstScreen();

    platform::Platform& platform_;
    Services services_;
    // Null until qmlEngine() was first asked for.
    QQmlEngine* engine_ = nullptr;
    // The palette's picture provider this delegate put in the engine.
    QQmlImageProviderBase* paletteImages_ = nullptr;
    std::unique_ptr<StatusItem> statusItem_;
    std::unique_ptr<dashboard::SystemMonitor> ownMonitor_;
    std::unique_ptr<dashboard::MonitorControlService> ownControls_;
    std::unique_ptr<dashboard::StatusPopoverView> dashboardView_;
    std::unique_ptr<dashboard::WorkspacesTileState> workspacesTile_;
    std::unique_ptr<dashboard::InsightsTileModel> insightsTile_;
    std::unique_ptr<StatusPopover> statusPopover_;
    std::unique_ptr<HotkeyManager> hotkeyManager_;
    std::unique_ptr<dragsnap::WindowDragController> dragController_;
    std::unique_ptr<KeyablePanel> permissionNoticePanel_;
    std::unique_ptr<switching::AppSwitcher> switcher_;
    std::unique_ptr<clipboard::ClipboardPanel> clipboardPanel_;
    std::unique_ptr<switching::CommandPalette> palette_;
    // The switcher, the clipboard history and the palette as they lie over one
    // another: only the top one holds the keyboard.
    ui::PanelStack panelStack_;
    std::unique_ptr<switching::AppActivationObserver> workspaceObserver_;
    std::unique_ptr<QWindow> settingsWindow_;
    std::unique_ptr<platform::Timer> noticeTimer_;
    QString noticeLink_;
    std::unique_ptr<platform::Timer> noTrayTimer_;
    bool noticeIsNoTray_ = false;
    // The no-tray notice waits for the notice on screen to close.
    bool noTrayNoticePending_ = false;
    bool launched_ = false;
};

} // namespace kelo::app
