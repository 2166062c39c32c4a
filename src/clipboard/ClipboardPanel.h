#pragma once

#include "clipboard/ClipboardHistoryModel.h"
#include "clipboard/ClipboardService.h"
#include "clipboard/PasteBack.h"

#include "platform/Platform.h"
#include "ui/FloatingPanel.h"
#include "ui/PanelOnFirstUse.h"
#include "ui/PanelStack.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kelo::clipboard {

// The clipboard history panel: shown over the window the user is working in
// (remembered as the paste target), searched and navigated from the keyboard,
// and closed by picking an entry, which is written back to the clipboard and
// pasted into that window. Main thread only.
class ClipboardPanel final : public QObject {
    Q_OBJECT
public:
    using SurfaceFactory =
        std::function<std::unique_ptr<ui::PanelSurface>(ClipboardService&, ClipboardHistoryModel&)>;

    ClipboardPanel(platform::Platform& platform, ClipboardService& service,
                   QObject* parent = nullptr);
    ~ClipboardPanel() override;

    // Keeps `factory` for the panel, which is made at its first show; once.
    // Without a surface show does nothing.
    void setupClipboardPanel(const SurfaceFactory& factory);
    // The panel, once a show made it.
    ui::FloatingPanel* panel() const { return panel_.get(); }
    // Whether a show would show a panel now: one that is not shown, or not made yet.
    bool wouldShow() const { return panel_.isSetUp() && !(panel_ && panel_->isShown()); }
    ClipboardHistoryModel& model() { return model_; }
    PasteBack& pasteBack() { return pasteBack_; }

    void showClipboardPanel();
    void hideClipboardPanel() { hide(ui::PanelExit::dismissed); }
    void hide(ui::PanelExit exit);
    void toggle();
    bool isShown() const { return panel_ && panel_->isVisible(); }

    ui::KeyVerdict handleClipboardKey(const ui::PanelKeyEvent& event);
    // Writes the entry back and pastes it into the remembered window, if any.
    void pasteClipboardItem(store::ClipboardItem* item);

    // The window the panel was last shown over; none when that was Kelo's own
    // or no window was active.
    std::optional<platform::WindowId> returnWindow() const { return returnWindow_; }

    // Called first on every show (the delegate hides the app switcher there).
    std::function<void()> onShow;
    // Told once the panel has hidden, with how it went.
    std::function<void(ui::PanelExit)> onHidden;

    static constexpr double kWidth = 552;
    static constexpr double kHeight = 560;
    static constexpr double kRaise = 0.06;
    static constexpr ui::PanelFades kFades{
        std::chrono::milliseconds(160), ui::PanelSurface::Curve::easeOut,
        std::chrono::milliseconds(180), ui::PanelSurface::Curve::easeIn};

    // 552 × 560 points, centred on the screen's whole frame and raised by 6 % of its
    // height (screen coordinates).
    static Rect panelFrame(const platform::ScreenInfo& screen);

private slots:
    void pickedFromView(int row);
    void viewPopupChanged();

private:
    void moveSelection(int delta);
    // Makes the panel from the factory on the first call; false without one.
    bool makePanel();

    platform::Platform& platform_;
    ClipboardService& service_;
    ClipboardHistoryModel model_;
    PasteBack pasteBack_;
    // Made from the factory at the first show.
    ui::PanelOnFirstUse panel_;
    std::optional<platform::WindowId> returnWindow_;
};

} // namespace kelo::clipboard
