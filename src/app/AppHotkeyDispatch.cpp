// AppDelegate's hotkeys: each action of the hotkey manager reaches its handler,
// and the handlers that place the front window and flash the preview.
#include "app/AppDelegate.h"

namespace kelo::app {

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

} // namespace kelo::app
