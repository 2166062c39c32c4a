#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kelo::dashboard {

// The dashboard's tabs, in the order of the picker's segments. Stored under
// "popoverTab" as the raw text.
enum class PopoverTab { overview, system, productivity };

inline constexpr std::array<PopoverTab, 3> kAllPopoverTabs{PopoverTab::overview, PopoverTab::system,
                                                           PopoverTab::productivity};

QString rawValue(PopoverTab tab);
QString title(PopoverTab tab);
// Exactly the three raw texts; anything else is none.
std::optional<PopoverTab> popoverTabFromRaw(const QString& raw);

} // namespace kelo::dashboard
