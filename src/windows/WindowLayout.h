#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace kelo::windows {

// The ten placements of keyboard snapping, in the order the snap actions map
// onto them.
enum class WindowLayout {
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    maximize,
    center,
};

// All ten placements in declaration order.
const std::array<WindowLayout, 10>& allCases();

// The placement's title ("Left Half" ... "Center"), which is also its stored name.
QString title(WindowLayout layout);

// The placement whose title equals `text` exactly (case and blanks count).
std::optional<WindowLayout> fromTitle(const QString& text);

// Halves swap on their axis, quarters go to the diagonal; maximize and center
// have no opposite.
std::optional<WindowLayout> opposite(WindowLayout layout);

// Whether the placement is one of the four halves, the ones that cycle.
bool isCyclingLayout(WindowLayout layout);

// Hashing feeds the title, as equality is by case.
size_t qHash(WindowLayout layout, size_t seed = 0) noexcept;

} // namespace kelo::windows

template <> struct std::hash<kelo::windows::WindowLayout> {
    size_t operator()(kelo::windows::WindowLayout l) const noexcept {
        return kelo::windows::qHash(l);
    }
};
