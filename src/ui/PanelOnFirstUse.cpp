/*
 * Holds a panel factory and an optional wiring callback until the first make, which builds the
 * surface, wires its view root and wraps it in a FloatingPanel with the stored fades and
 * scheduler. Both callbacks are taken out before use, so the factory runs at most once.
 */
#include "ui/PanelOnFirstUse.h"

#include <utility>

namespace kelo::ui {

PanelOnFirstUse::PanelOnFirstUse(PanelFades fades, platform::Scheduler* scheduler,
                                 QMessageLogger::CategoryFunction category, const char* noPanel)
    : fades_(fades), scheduler_(scheduler), category_(category), noPanel_(noPanel) {}

PanelOnFirstUse::~PanelOnFirstUse() = default;

bool PanelOnFirstUse::setUp(Factory factory, Wire wire) {
    // A second setUp is refused even after a failed make.
    if (panel_ || factory_ || !factory)
        return false;
    factory_ = std::move(factory);
    wire_ = std::move(wire);
    return true;
}

FloatingPanel* PanelOnFirstUse::make() {
    if (panel_)
        return panel_.get();
    if (!factory_)
        return nullptr;
    // One try: a view that failed to load fails the same way again.
    auto surface = std::exchange(factory_, {})();
    auto wire = std::exchange(wire_, {});
    // Both callbacks are already cleared, so later calls return null without retrying.
    if (!surface) {
        qCWarning(category_) << noPanel_;
        return nullptr;
    }
    // Wiring is skipped when the surface has no content root or no wire was given.
    if (QObject* root = surface->contentRoot(); root && wire)
        wire(*root);
    panel_ = std::make_unique<FloatingPanel>(std::move(surface), fades_, scheduler_);
    return panel_.get();
}

} // namespace kelo::ui
