#pragma once

#include "platform/Geometry.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelo::dashboard {

// One saved window as a restore places it: the frame in the stored
// (bottom-left) space and the title it had when it was saved.
struct SavedPlacement {
    Rect frame;
    std::optional<QString> title;
    friend bool operator==(const SavedPlacement&, const SavedPlacement&) = default;
};

// Which of an application's windows each placement goes to, by index into
// `windowTitles` (the windows in the application's order; none for a window
// whose title could not be read). A placement with a title takes the first
// window of that exact title not already taken, so two saved windows with one
// title go to two windows. The rest take the windows still free, in order; a
// placement left without a window answers none.
std::vector<std::optional<std::size_t>>
matchPlacements(const std::vector<SavedPlacement>& placements,
                const std::vector<std::optional<QString>>& windowTitles);

} // namespace kelo::dashboard
