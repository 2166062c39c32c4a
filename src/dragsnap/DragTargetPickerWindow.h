#pragma once

#include "dragsnap/DragTargetPickerState.h"
#include "dragsnap/DragTargetPickerSurface.h"

#include <memory>

class QQuickView;

namespace kelo::dragsnap {

// The real picker window: an override-redirect, click-through QML window that
// never takes the focus, showing DragTargetPickerView over the state.
class DragTargetPickerWindow final : public DragTargetPickerSurface {
public:
    static std::unique_ptr<DragTargetPickerSurface> create(DragTargetPickerState& state);
    ~DragTargetPickerWindow() override;

    Size fittingSize() override;
    void setFrame(const Rect& topLeftFrame, double devicePixelRatio) override;
    void setOpacity(double opacity) override;
    double opacity() const override;
    void orderFront() override;
    void raise() override;
    void orderOut() override;
    bool isShown() const override;

    QQuickView* view() const { return view_.get(); }

private:
    explicit DragTargetPickerWindow(std::unique_ptr<QQuickView> view);
    std::unique_ptr<QQuickView> view_;
};

} // namespace kelo::dragsnap
