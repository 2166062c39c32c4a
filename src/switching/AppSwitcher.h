#pragma once

#include "switching/HUDState.h"
#include "ui/FloatingPanel.h"
#include "ui/PanelOnFirstUse.h"
#include "ui/PanelStack.h"

#include "platform/Platform.h"
#include "windows/SnapPreviewOverlay.h"
#include "windows/WindowResizeService.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace kelo::switching {

// The app switcher: a floating panel over the recent apps with a search field.
// Picking an app puts its focused window on the left half of its screen and the
// previous app's on the right half, brings the picked app to the front, flashes
// the two halves and closes the panel. Main thread only.
class AppSwitcher final : public QObject {
    Q_OBJECT
public:
    using SurfaceFactory = std::function<std::unique_ptr<ui::PanelSurface>(HUDState&)>;

    AppSwitcher(platform::Platform& platform, HUDState& state, windows::WindowResizeService& resize,
                windows::SnapPreviewOverlay& preview, QObject* parent = nullptr);
    ~AppSwitcher() override;

    // Keeps `factory` for the panel, which is made at its first show (a switcher
    // never opened costs no window and no view); once. Without a surface the
    // switcher stays without one and show does nothing.
    void setupHUDPanel(const SurfaceFactory& factory);
    // The panel, once a show made it.
    ui::FloatingPanel* hudPanel() const { return panel_.get(); }
    // Whether a show would show a panel now: one that is not shown, or not made yet.
    bool wouldShow() const { return panel_.isSetUp() && !isShown(); }

    // Told before the panel shows and takes the keyboard, and once it has hidden,
    // with how it went (the delegate keeps the panels' order with them).
    std::function<void()> onShow;
    std::function<void(ui::PanelExit)> onHidden;

    void showHUD();
    void hideHUD() { hide(ui::PanelExit::dismissed); }
    void hide(ui::PanelExit exit);
    void toggle();
    bool isShown() const { return panel_ && panel_->isShown(); }

    ui::KeyVerdict handleSwitcherKey(const ui::PanelKeyEvent& event);
    void moveHUDSelection(int delta);
    void activateSelectedApp();
    void switchToApp(const platform::RunningApp& app);

    static constexpr double kPanelSide = 560;
    static constexpr double kRaise = 0.08;
    static constexpr double kSplit = 0.5;
    // A second look for apps that quit, after one of their windows closed.
    static constexpr std::chrono::milliseconds kQuitRecheck{400};
    // How long the window manager may take to bring a window from another
    // desktop or back from minimized.
    static constexpr std::chrono::milliseconds kBringWait{500};
    static constexpr ui::PanelFades kFades{
        std::chrono::milliseconds(160), ui::PanelSurface::Curve::easeOut,
        std::chrono::milliseconds(180), ui::PanelSurface::Curve::easeIn};

    // Where the panel sits on a screen (screen coordinates): 560 × 560 points, centred
    // on the whole frame and raised by 8 % of its height.
    static Rect panelFrame(const platform::ScreenInfo& screen);

signals:
    // The panel was asked to show (after its frame and focus request are set).
    void shown();

private slots:
    void pickedFromView(int pid);

private:
    // An app may have quit (one of its windows closed): while the panel shows,
    // its row goes, now and once more a moment later, since a process may
    // outlive its window briefly.
    void appMayHaveQuit();
    bool bringAWindowOnScreen(const platform::RunningApp& app);
    // Makes the panel from the factory on the first call; false without one.
    bool makePanel();
    void dropEndedApps();

    platform::Platform& platform_;
    HUDState& state_;
    windows::WindowResizeService& resize_;
    windows::SnapPreviewOverlay& preview_;
    // Made from the factory at the first show.
    ui::PanelOnFirstUse panel_;
    // The rows as the view last drew them: Return picks from these.
    std::vector<platform::RunningApp> shownRows_;
    std::unique_ptr<platform::Timer> quitCheck_;
};

} // namespace kelo::switching
