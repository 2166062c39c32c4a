#pragma once

#include "dragsnap/DragTargetPickerSurface.h"

#include "windows/SnapPreviewSurface.h"

#include <vector>

namespace kelo::test {

// Stacking order of the fake overlay windows: each raise takes the next number,
// so the window with the larger one is on top.
inline int nextStackPosition() {
    static int position = 0;
    return ++position;
}

// Records what the picker overlay asks of its window.
class FakePickerSurface final : public dragsnap::DragTargetPickerSurface {
public:
    Size size{280, 140};
    Rect frame;
    double devicePixelRatio = 0;
    double alpha = 1;
    bool shown = false;
    int orderFronts = 0;
    int orderOuts = 0;
    int stackPosition = 0;

    Size fittingSize() override { return size; }
    void setFrame(const Rect& f, double ratio) override {
        frame = f;
        devicePixelRatio = ratio;
    }
    void setOpacity(double o) override { alpha = o; }
    double opacity() const override { return alpha; }
    void orderFront() override {
        shown = true;
        ++orderFronts;
        stackPosition = nextStackPosition();
    }
    void raise() override { stackPosition = nextStackPosition(); }
    void orderOut() override {
        shown = false;
        ++orderOuts;
    }
    bool isShown() const override { return shown; }
};

class FakePreviewSurface final : public windows::SnapPreviewSurface {
public:
    bool shown = false;
    int orderFronts = 0;
    int stackPosition = 0;
    void cover(const platform::ScreenInfo&) override {}
    void setOpacity(double) override {}
    void animateOpacity(double, std::chrono::milliseconds, Curve) override {}
    void orderFront() override {
        shown = true;
        ++orderFronts;
        stackPosition = nextStackPosition();
    }
    void orderOut() override { shown = false; }
    bool isShown() const override { return shown; }
};

} // namespace kelo::test
