#include "settings/SettingsWindowFactory.h"

#include "settings/SettingsWindow.h"

#include "app/HeldBindings.h"
#include "app/HotkeyManager.h"
#include "clipboard/ClipboardService.h"

#include <QPointer>

namespace kelo::settings {

app::AppDelegate::SettingsWindowFactory settingsWindowFactory(SettingsWindowServices services) {
    return [services](
               const app::AppDelegate::SettingsWindowRequest& request) -> std::unique_ptr<QWindow> {
        platform::Platform& platform = request.platform;
        // The recorder asks whether the window has the keyboard; the window is
        // made after its panes, so the question goes through a pointer filled below.
        auto active = std::make_shared<QPointer<SettingsWindow>>();

        ShortcutsSettingsView::Hooks hooks;
        hooks.makeMonitor = [&platform] { return platform.createInputMonitor(); };
        hooks.windowActive = [active] { return *active && (*active)->isActive(); };
        hooks.holder = services.keyHolder;
        if (!hooks.holder) {
            // The window manager's own bindings, asked at the moment of the press.
            auto held = std::make_shared<app::HeldBindings>(platform.keyGrabs());
            hooks.holder = [held](const app::KeyCombo& combo) { return held->holder(combo); };
        }
        hooks.suspendHotkeys = request.suspendHotkeys;
        hooks.keyboardLayout = &platform.keyboardLayout();
        QPointer<app::HotkeyManager> hotkeys(request.hotkeys);
        hooks.heldBy = [hotkeys](const app::KeyCombo& combo) -> std::optional<QString> {
            return hotkeys ? hotkeys->heldBindings().heldBy(combo) : std::nullopt;
        };

        SettingsWindow::Panes panes;
        panes.general =
            std::make_unique<GeneralSettingsView>(Settings::shared(), platform.autostart());
        panes.shortcuts = std::make_unique<ShortcutsSettingsView>(
            request.shortcuts, platform.scheduler(), std::move(hooks));
        ShortcutsSettingsView* shortcuts = panes.shortcuts.get();
        if (hotkeys)
            QObject::connect(hotkeys.data(), &app::HotkeyManager::heldBindingsChanged, shortcuts,
                             &ShortcutsSettingsView::rowsChanged);
        ClipboardSettingsView::ClearHistory clear = services.clearHistory;
        if (!clear) {
            // The history panel's own clear: one delete of every unpinned entry.
            clear = [] { return clipboard::ClipboardService::shared().clearHistory(); };
        }
        panes.clipboard = std::make_unique<ClipboardSettingsView>(Settings::shared(), clear);
        panes.about = std::make_unique<AboutSettingsView>();

        auto made = std::make_unique<SettingsWindow>(request.engine, std::move(panes));
        *active = made.get();
        // A recording left behind in the background would hold Kelo's keys back
        // everywhere.
        QObject::connect(made.get(), &QWindow::activeChanged, shortcuts,
                         [shortcuts, window = made.get()] {
                             if (!window->isActive())
                                 shortcuts->windowDeactivated();
                         });
        return made;
    };
}

} // namespace kelo::settings
