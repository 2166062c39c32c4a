/*
 * Maps each placement to its title and back, to its opposite and to whether it cycles. The title
 * also feeds the hash, so qHash and std::hash agree for every placement.
 */
#include "windows/WindowLayout.h"

namespace kelo::windows {

const std::array<WindowLayout, 10>& allCases() {
    // Built once on first call; the reference returned stays valid for the program's life.
    static const std::array<WindowLayout, 10> cases = {
        WindowLayout::leftHalf,   WindowLayout::rightHalf,   WindowLayout::topHalf,
        WindowLayout::bottomHalf, WindowLayout::topLeft,     WindowLayout::topRight,
        WindowLayout::bottomLeft, WindowLayout::bottomRight, WindowLayout::maximize,
        WindowLayout::center,
    };
    return cases;
}

QString title(WindowLayout layout) {
    switch (layout) {
    case WindowLayout::leftHalf:
        return QStringLiteral("Left Half");
    case WindowLayout::rightHalf:
        return QStringLiteral("Right Half");
    case WindowLayout::topHalf:
        return QStringLiteral("Top Half");
    case WindowLayout::bottomHalf:
        return QStringLiteral("Bottom Half");
    case WindowLayout::topLeft:
        return QStringLiteral("Top Left");
    case WindowLayout::topRight:
        return QStringLiteral("Top Right");
    case WindowLayout::bottomLeft:
        return QStringLiteral("Bottom Left");
    case WindowLayout::bottomRight:
        return QStringLiteral("Bottom Right");
    case WindowLayout::maximize:
        return QStringLiteral("Maximize");
    case WindowLayout::center:
        return QStringLiteral("Center");
    }
    // Reached only for a value outside the enumerators, which gets an empty title.
    return {};
}

std::optional<WindowLayout> fromTitle(const QString& text) {
    // Linear scan over the ten titles; an unknown or empty string matches none and gives nullopt.
    for (WindowLayout l : allCases())
        if (title(l) == text)
            return l;
    return std::nullopt;
}

std::optional<WindowLayout> opposite(WindowLayout layout) {
    switch (layout) {
    case WindowLayout::leftHalf:
        return WindowLayout::rightHalf;
    case WindowLayout::rightHalf:
        return WindowLayout::leftHalf;
    case WindowLayout::topHalf:
        return WindowLayout::bottomHalf;
    case WindowLayout::bottomHalf:
        return WindowLayout::topHalf;
    case WindowLayout::topLeft:
        // Quarters go to the diagonal corner: topLeft and bottomRight swap, as do topRight and
        // bottomLeft.
        return WindowLayout::bottomRight;
    case WindowLayout::topRight:
        return WindowLayout::bottomLeft;
    case WindowLayout::bottomLeft:
        return WindowLayout::topRight;
    case WindowLayout::bottomRight:
        return WindowLayout::topLeft;
    case WindowLayout::maximize:
    case WindowLayout::center:
        return std::nullopt;
    }
    return std::nullopt;
}

bool isCyclingLayout(WindowLayout layout) {
    return layout == WindowLayout::leftHalf || layout == WindowLayout::rightHalf ||
           layout == WindowLayout::topHalf || layout == WindowLayout::bottomHalf;
}

size_t qHash(WindowLayout layout, size_t seed) noexcept {
    // Each enumerator has a distinct title, so distinct placements usually hash apart and equal
    // ones always hash alike.
    return ::qHash(title(layout), seed);
}

} // namespace kelo::windows
