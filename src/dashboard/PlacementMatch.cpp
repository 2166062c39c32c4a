/*
 * Assigns saved window placements to live windows in two passes: exact title matches first, then
 * the leftover placements to the free windows in index order.
 */
#include "dashboard/PlacementMatch.h"

namespace kelo::dashboard {

std::vector<std::optional<std::size_t>>
matchPlacements(const std::vector<SavedPlacement>& placements,
                const std::vector<std::optional<QString>>& windowTitles) {
    std::vector<std::optional<std::size_t>> target(placements.size());
    // Marks the windows already given a placement, so no window receives two.
    std::vector<bool> taken(windowTitles.size(), false);
    std::vector<std::size_t> leftovers;
    for (std::size_t p = 0; p < placements.size(); ++p) {
        const auto& title = placements[p].title;
        if (title && !title->isEmpty()) {
            for (std::size_t w = 0; w < windowTitles.size(); ++w) {
                if (!taken[w] && windowTitles[w] && *windowTitles[w] == *title) {
                    target[p] = w;
                    taken[w] = true;
                    break;
                }
            }
        }
        if (!target[p])
            leftovers.push_back(p);
    }
    // Only moves forward, since every window before it is already taken.
    std::size_t w = 0;
    for (std::size_t p : leftovers) {
        while (w < taken.size() && taken[w])
            ++w;
        // Out of windows: this and any later leftovers keep none.
        if (w == taken.size())
            break;
        target[p] = w;
        taken[w] = true;
    }
    return target;
}

} // namespace kelo::dashboard
