#pragma once

#include "windows/SnapPreviewSurface.h"

#include <optional>

namespace kelo::test {

// A snap preview window that draws nothing and remembers the screen it covers
// and how often it was brought up.
class QuietSnapPreviewSurface final : public windows::SnapPreviewSurface {
public:
    std::optional<platform::ScreenInfo> covering;
    int fronts = 0;
    void cover(const platform::ScreenInfo& s) override { covering = s; }
    void setOpacity(double) override {}
    void animateOpacity(double, std::chrono::milliseconds, Curve) override {}
    void orderFront() override { ++fronts; }
    void orderOut() override {}
    bool isShown() const override { return fronts > 0; }
};

} // namespace kelo::test
