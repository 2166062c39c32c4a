#include "platform/x11/StackingOrder.h"

#include <algorithm>

namespace kelo::platform::x11 {

std::optional<std::vector<xcb_window_t>>
windowManagerOrder(const std::optional<std::vector<xcb_window_t>>& stacking,
                   const std::optional<std::vector<xcb_window_t>>& clients, xcb_window_t active) {
    std::vector<xcb_window_t> order;
    if (stacking) {
        order.assign(stacking->rbegin(), stacking->rend()); // the property is bottom to top
    } else if (clients) {
        // Some window managers (xfwm4) publish no stacking list until a second
        // window has existed: the client list then, newest first, with the
        // active window in front.
        order.assign(clients->rbegin(), clients->rend());
        if (auto it = std::find(order.begin(), order.end(), active); it != order.end())
            std::rotate(order.begin(), it, it + 1);
    } else {
        return std::nullopt;
    }
    return order;
}

std::vector<xcb_window_t>
followServerStacking(std::vector<xcb_window_t> order,
                     const std::vector<xcb_window_t>& serverStacking,
                     const std::unordered_map<xcb_window_t, xcb_window_t>& topLevels) {
    if (serverStacking.empty())
        return order;
    std::unordered_map<xcb_window_t, std::size_t> height; // 0 = the bottom
    height.reserve(serverStacking.size());
    for (std::size_t i = 0; i < serverStacking.size(); ++i)
        height[serverStacking[i]] = i;
    auto heightOf = [&](xcb_window_t client) -> std::optional<std::size_t> {
        auto top = topLevels.find(client);
        if (top == topLevels.end())
            return std::nullopt;
        auto h = height.find(top->second);
        if (h == height.end())
            return std::nullopt;
        return h->second;
    };
    // The places of the clients the server stacks, and those clients, front first.
    std::vector<std::size_t> places;
    std::vector<std::pair<std::size_t, xcb_window_t>> stacked;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (auto h = heightOf(order[i])) {
            places.push_back(i);
            stacked.emplace_back(*h, order[i]);
        }
    }
    std::stable_sort(stacked.begin(), stacked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; k < places.size(); ++k)
        order[places[k]] = stacked[k].second;
    return order;
}

} // namespace kelo::platform::x11
