/*
 * Maps each hotkey action to its stored name and its title through one table indexed by the enum's
 * value, and maps the contiguous run of snap actions onto window layouts. Lookups by action index
 * the table directly, while lookup by stored name scans it and gives none for an unknown name.
 */
#include "app/HotkeyAction.h"

namespace kelo::app {

namespace {
struct ActionInfo {
    const char* raw;
    const char* title;
};

// Row i belongs to the action whose value is i, so the rows must follow the enum's declaration
// order.
constexpr std::array<ActionInfo, kHotkeyActionCount> kInfo{{
    {"toggleSwitcher", "Open app switcher"},
    {"clipboardHistory", "Open clipboard history"},
    {"commandPalette", "Open command palette"},
    {"snapLeftHalf", "Left Half"},
    {"snapRightHalf", "Right Half"},
    {"snapTopHalf", "Top Half"},
    {"snapBottomHalf", "Bottom Half"},
    {"snapTopLeft", "Top Left"},
    {"snapTopRight", "Top Right"},
    {"snapBottomLeft", "Bottom Left"},
    {"snapBottomRight", "Bottom Right"},
    {"snapMaximize", "Maximize"},
    {"snapCenter", "Center"},
    {"shrinkWindow", "Shrink window"},
    {"growWindow", "Grow window"},
}};

constexpr int kFirstSnap = static_cast<int>(HotkeyAction::snapLeftHalf);
constexpr int kLastSnap = static_cast<int>(HotkeyAction::snapCenter);
} // namespace

const std::array<HotkeyAction, kHotkeyActionCount>& allHotkeyActions() {
    // Built once, on the first call, holding the values 0 to kHotkeyActionCount - 1 as actions.
    static const auto all = [] {
        std::array<HotkeyAction, kHotkeyActionCount> a{};
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<HotkeyAction>(i);
        return a;
    }();
    return all;
}

QString rawValue(HotkeyAction action) {
    return QString::fromLatin1(kInfo[static_cast<std::size_t>(action)].raw);
}

std::optional<HotkeyAction> hotkeyActionFromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < kInfo.size(); ++i)
        if (raw == QLatin1String(kInfo[i].raw))
            return static_cast<HotkeyAction>(i);
    return std::nullopt;
}

QString title(HotkeyAction action) {
    return QString::fromUtf8(kInfo[static_cast<std::size_t>(action)].title);
}

std::optional<windows::WindowLayout> windowLayout(HotkeyAction action) {
    int i = static_cast<int>(action);
    if (i < kFirstSnap || i > kLastSnap)
        return std::nullopt;
    // A snap action's offset from the first one indexes the layouts: snapTopHalf, value 5, gives
    // allCases()[2].
    return windows::allCases()[static_cast<std::size_t>(i - kFirstSnap)];
}

bool opensPanel(HotkeyAction action) {
    return action == HotkeyAction::toggleSwitcher || action == HotkeyAction::clipboardHistory ||
           action == HotkeyAction::commandPalette;
}

} // namespace kelo::app
