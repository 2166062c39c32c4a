/*
 * Maps each dashboard tab to its stored text and its shown title, and parses stored text back into
 * a tab.
 */
#include "dashboard/PopoverTab.h"

namespace kelo::dashboard {

QString rawValue(PopoverTab tab) {
    switch (tab) {
    case PopoverTab::overview:
        return QStringLiteral("overview");
    case PopoverTab::system:
        return QStringLiteral("system");
    case PopoverTab::productivity:
        return QStringLiteral("productivity");
    }
    // Reached only for a value outside the enum's three; it returns an empty string.
    return {};
}

QString title(PopoverTab tab) {
    switch (tab) {
    case PopoverTab::overview:
        return QStringLiteral("Overview");
    case PopoverTab::system:
        return QStringLiteral("System");
    case PopoverTab::productivity:
        return QStringLiteral("Workspace");
    }
    return {};
}

std::optional<PopoverTab> popoverTabFromRaw(const QString& raw) {
    // A linear search over the three tabs; matching is exact and case-sensitive.
    for (PopoverTab tab : kAllPopoverTabs)
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

} // namespace kelo::dashboard
