#pragma once

#include "ui/FloatingPanel.h"

#include <QLoggingCategory>
#include <QObject>

#include <functional>
#include <memory>

namespace kelo::ui {

// A floating panel made at its first use from the factory it was set up with:
// most sessions never open a given panel, so its view is loaded only when the
// panel first shows. It reads like the pointer to the panel it holds. Main
// thread only.
//
// The first opening pays for it (measured at load 11, fresh home): the switcher
// had the focus 0.38 to 0.43 s after its keys, against 0.09 to 0.11 s when made
// at launch; of that, the engine 30 to 70 ms, compiling the view 60 to 140 ms
// (once: Qt keeps the compiled file in ~/.cache/Kelo/qmlcache), the view 85 to
// 110 ms and its window 40 to 80 ms. Making the engine and compiling the views
// on idle after launch was tried and not kept: it put back 12 MiB of the 21 MiB
// that first use saves.
class PanelOnFirstUse {
public:
    using Factory = std::function<std::unique_ptr<PanelSurface>()>;
    // Connects the owner to the view of the panel just made (its root object).
    using Wire = std::function<void(QObject& viewRoot)>;

    // `noPanel` is warned in `category` when the view does not load.
    PanelOnFirstUse(PanelFades fades, platform::Scheduler* scheduler,
                    QMessageLogger::CategoryFunction category, const char* noPanel);
    ~PanelOnFirstUse();

    // Keeps `factory` for the first use; false, keeping nothing, when it is
    // empty or the panel is already set up or made.
    bool setUp(Factory factory, Wire wire = {});
    // Made, or set up to be made at its first use.
    bool isSetUp() const { return panel_ || factory_; }
    // The panel, made now at the first call; null when it was never set up or
    // its view did not load. One try: a view that failed to load fails the same
    // way again.
    FloatingPanel* make();

    FloatingPanel* get() const { return panel_.get(); }
    FloatingPanel* operator->() const { return panel_.get(); }
    explicit operator bool() const { return panel_ != nullptr; }

private:
    PanelFades fades_;
    platform::Scheduler* scheduler_;
    QMessageLogger::CategoryFunction category_;
    const char* noPanel_;
    Factory factory_;
    Wire wire_;
    std::unique_ptr<FloatingPanel> panel_;
};

} // namespace kelo::ui
