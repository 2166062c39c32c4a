#pragma once

#include "switching/CommandPaletteState.h"
#include "switching/WindowThumbnails.h"
#include "ui/FloatingPanel.h"
#include "ui/PanelOnFirstUse.h"
#include "ui/PanelStack.h"

#include "platform/Platform.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kelo::switching {

// The command palette: a floating panel over every window of the other
// applications, grouped by app, with a fuzzy search field; Return or a click
// raises exactly the chosen window. Main thread only.
class CommandPalette final : public QObject {
    Q_OBJECT
public:
    using SurfaceFactory = std::function<std::unique_ptr<ui::PanelSurface>(CommandPaletteState&)>;

    CommandPalette(platform::Platform& platform, CommandPaletteState& state,
                   WindowThumbnails& thumbnails, QObject* parent = nullptr);
    ~CommandPalette() override;

    // What the palette asks of the rest of the program (the delegate sets them).
    // Opening the palette hides the other panels.
    std::function<void()> hideOtherPanels;
    // The permission notice (title, message, settings link).
    std::function<void(const QString&, const QString&, const QString&)> showPermissionNotice;
    // Whether the permission notice is open: its keys are then its own.
    std::function<bool()> noticeShown;
    // Told once the panel has hidden, with how it went.
    std::function<void(ui::PanelExit)> onHidden;

    // Keeps `factory` for the panel, which is made at its first show; once.
    // Without a surface show does nothing.
    void setupCommandPalettePanel(const SurfaceFactory& factory);
    // The panel, once a show made it.
    ui::FloatingPanel* commandPalettePanel() const { return panel_.get(); }
    // Whether a show would show a panel now: one that is not shown, or not made yet.
    bool wouldShow() const { return panel_.isSetUp() && !isShown(); }

    void showCommandPalette();
    void hideCommandPalette() { hide(ui::PanelExit::dismissed); }
    void hide(ui::PanelExit exit);
    void toggle();
    bool isShown() const { return panel_ && panel_->isShown(); }

    ui::KeyVerdict handleCommandPaletteKey(const ui::PanelKeyEvent& event);
    // Raises exactly this window (by its number) and closes the palette.
    void focusWindow(const windows::WindowInfo& window);

    void requestScreenRecordingIfNeeded();
    void recheckScreenRecording();
    bool didRequestScreenRecordingAccess() const { return didRequest_; }
    // The notice over the palette has closed: the palette takes the keys again.
    void noticeClosed();

    static constexpr double kPanelWidth = 720;
    static constexpr double kPanelHeight = 480;
    static constexpr double kRaise = 0.06;
    static constexpr std::chrono::milliseconds kRecheckDelay{500};
    static constexpr ui::PanelFades kFades{
        std::chrono::milliseconds(180), ui::PanelSurface::Curve::easeOut,
        std::chrono::milliseconds(160), ui::PanelSurface::Curve::easeIn};
    static inline const QString kNoticeTitle = QStringLiteral("Screen Recording Permission Needed");
    static const QString& noticeMessage();
    // No desktop settings page grants this on X11.
    static inline const QString kSettingsLink = QString();

    static Rect panelFrame(const platform::ScreenInfo& screen);

signals:
    // The panel was asked to show, with its rows.
    void shown();

public slots:
    // The view's clicks, by position in the filtered groups: a window row
    // selects and raises that window; a group row selects the group, and raises
    // its window when it has only one (a group of several expands instead).
    void clickWindowRow(int group, int row);
    void clickGroupRow(int group);

private:
    // Makes the panel from the factory on the first call; false without one.
    bool makePanel();

    platform::Platform& platform_;
    CommandPaletteState& state_;
    WindowThumbnails& thumbnails_;
    // Made from the factory at the first show.
    ui::PanelOnFirstUse panel_;
    std::unique_ptr<platform::Timer> recheckTimer_;
    bool didRequest_ = false;
};

} // namespace kelo::switching
