#pragma once

#include "app/AppDelegate.h"
#include "settings/ClipboardSettingsView.h"

#include <functional>
#include <optional>

namespace kelo::settings {

// What the settings window needs beyond the delegate's request.
struct SettingsWindowServices {
    // Clears the clipboard history; empty: the shared clipboard service's clear.
    ClipboardSettingsView::ClearHistory clearHistory;
    // Who else holds a key combination; empty: the desktop's key grabs are asked.
    std::function<std::optional<QString>(const app::KeyCombo&)> keyHolder;
};

// The delegate's maker of the settings window, over the shared settings.
app::AppDelegate::SettingsWindowFactory settingsWindowFactory(SettingsWindowServices services = {});

} // namespace kelo::settings
