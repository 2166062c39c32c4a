#include "platform/x11/StackingOrder.h"

#include <gtest/gtest.h>

using namespace kelo::platform::x11;

namespace {
using Windows = std::vector<xcb_window_t>;

// Clients 1..5 in frames 101..105; 6 is a client the window manager left
// unframed; 7 shares frame 103 with 3 (a tab).
const std::unordered_map<xcb_window_t, xcb_window_t> frames{{1, 101}, {2, 102}, {3, 103}, {4, 104},
                                                            {5, 105}, {6, 6},   {7, 103}};

struct OrderCase {
    const char* what;
    std::optional<Windows> stacking; // bottom to top
    std::optional<Windows> clients;  // oldest first
    xcb_window_t active;
    Windows server; // the root's children, bottom to top
    std::optional<Windows> frontToBack;
};

class StackingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(StackingOrder, FrontToBack) {
    const OrderCase& c = GetParam();
    auto order = windowManagerOrder(c.stacking, c.clients, c.active);
    ASSERT_EQ(order.has_value(), c.frontToBack.has_value());
    if (!order)
        return;
    EXPECT_EQ(followServerStacking(*order, c.server, frames), *c.frontToBack);
}

// 900 and 901 stand for windows of the root that hold no client (a panel, an
// override-redirect menu).
INSTANTIATE_TEST_SUITE_P(
    Lists, StackingOrder,
    ::testing::Values(
        OrderCase{"the list and the server agree", Windows{1, 2, 3, 4}, Windows{1, 2, 3, 4}, 4,
                  Windows{900, 101, 102, 103, 104, 901}, Windows{4, 3, 2, 1}},
        // fluxbox: the list stays in map order after 2, then 4, were raised.
        OrderCase{"the list in map order", Windows{1, 2, 3, 4}, Windows{1, 2, 3, 4}, 4,
                  Windows{101, 103, 102, 104}, Windows{4, 2, 3, 1}},
        OrderCase{"the active window is not the list's last", Windows{1, 2, 3, 4},
                  Windows{1, 2, 3, 4}, 2, Windows{101, 103, 104, 102}, Windows{2, 4, 3, 1}},
        // A window above the others (a dock or an always-on-top one) that the list
        // has right: the active window needs not be last.
        OrderCase{"above the active window, rightly", Windows{1, 2, 3}, Windows{1, 2, 3}, 2,
                  Windows{101, 102, 103}, Windows{3, 2, 1}},
        OrderCase{"no stacking list, the client list set right", std::nullopt, Windows{1, 2, 3}, 1,
                  Windows{101, 103, 102}, Windows{2, 3, 1}},
        OrderCase{"no stacking list, the server agrees", std::nullopt, Windows{1, 2, 3}, 1,
                  Windows{102, 103, 101}, Windows{1, 3, 2}},
        OrderCase{"an unframed client", Windows{1, 6, 2}, Windows{1, 2, 6}, 1, Windows{6, 102, 101},
                  Windows{1, 2, 6}},
        // Not yet in the server's tree as the server answered (just mapped, or
        // gone): it keeps its place in the window manager's order.
        OrderCase{"a client the server does not stack", Windows{1, 5, 2, 3}, Windows{1, 2, 3, 5}, 3,
                  Windows{103, 102, 101}, Windows{1, 2, 5, 3}},
        OrderCase{"two tabs of one frame keep the list's order", Windows{3, 1, 7}, Windows{1, 3, 7},
                  7, Windows{101, 103}, Windows{7, 3, 1}},
        OrderCase{"the server's stacking unknown", Windows{1, 2, 3}, Windows{1, 2, 3}, 1, Windows{},
                  Windows{3, 2, 1}},
        OrderCase{"neither list", std::nullopt, std::nullopt, 0, Windows{101}, std::nullopt}),
    [](const ::testing::TestParamInfo<OrderCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });
} // namespace
