#pragma once

#include "windows/WindowLayout.h"

#include <QString>

#include <array>
#include <optional>

namespace kelo::app {

// The bindable actions, in declaration order. The order matters: the snap
// actions map onto the layouts in it, and equal bindings fire in it.
enum class HotkeyAction {
    toggleSwitcher,
    clipboardHistory,
    commandPalette,
    snapLeftHalf,
    snapRightHalf,
    snapTopHalf,
    snapBottomHalf,
    snapTopLeft,
    snapTopRight,
    snapBottomLeft,
    snapBottomRight,
    snapMaximize,
    snapCenter,
    shrinkWindow,
    growWindow,
};

constexpr std::size_t kHotkeyActionCount = 15;

const std::array<HotkeyAction, kHotkeyActionCount>& allHotkeyActions();

// The case name, which is also the stored form ("snapLeftHalf").
QString rawValue(HotkeyAction action);
std::optional<HotkeyAction> hotkeyActionFromRawValue(const QString& raw);

// The title shown in the settings window ("Open app switcher", "Left Half", ...).
QString title(HotkeyAction action);

// The placement of the ten snap actions; none for the others.
std::optional<windows::WindowLayout> windowLayout(HotkeyAction action);

// The switcher, the clipboard history and the palette: panels typed into at once.
bool opensPanel(HotkeyAction action);

} // namespace kelo::app
