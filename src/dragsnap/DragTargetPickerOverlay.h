#pragma once

#include "dragsnap/DragTargetPickerState.h"
#include "dragsnap/DragTargetPickerSurface.h"

#include "platform/KeyGrabs.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kelo::dragsnap {

// Owner of the "Align next to…" window: places it beside the cursor, fades it in
// and out (0.12 s) and resets the picker's state whenever it hides. While it shows
// it holds the keyboard, so that what is typed into the list (read from the
// listen-only monitor, with Super still held) reaches neither the window manager's
// Super bindings nor the application in front; the keyboard goes back as it hides.
class DragTargetPickerOverlay final : public QObject {
    Q_OBJECT
public:
    using SurfaceFactory =
        std::function<std::unique_ptr<DragTargetPickerSurface>(DragTargetPickerState&)>;

    // `scheduler` / `screens` / `keyboard` null: the current platform's at every use.
    // `factory` null: the QML window.
    explicit DragTargetPickerOverlay(platform::Scheduler* scheduler = nullptr,
                                     platform::Screens* screens = nullptr,
                                     SurfaceFactory factory = {},
                                     platform::KeyGrabs* keyboard = nullptr,
                                     QObject* parent = nullptr);
    ~DragTargetPickerOverlay() override;

    static DragTargetPickerOverlay& shared();

    DragTargetPickerState& state() { return state_; }
    DragTargetPickerSurface* surface() const { return surface_.get(); }
    bool holdsKeyboard() const { return holdingKeys_; }
    // While it shows: asks for the keyboard again (the client that held it may have
    // let go). True when the list holds it.
    bool retakeKeyboard();

    // `cursor` in top-left global coordinates; `screen` the one under it.
    void show(Point cursor, const platform::ScreenInfo& screen);
    void hide();
    // Raises the list again while it shows, above a window mapped after it (the
    // drag preview).
    void keepAbove();

    // Bottom-left origin of a picker of `size` beside `cursor` (top-left), kept
    // 8 pt inside `screenFrame` (bottom-left); the upper clamp wins. All in the
    // screen's pixels, of which a point is `ratio`.
    static Point placement(Point cursor, Size size, const Rect& screenFrame, double primaryHeight,
                           double ratio = 1.0);

    static constexpr platform::Millis kFade{120};
    static constexpr double kDefaultWidth = 280;
    static constexpr double kDefaultHeight = 140;

private:
    enum class Fade { none, in, out };
    platform::Scheduler& scheduler() const;
    platform::Screens& screens() const;
    platform::KeyGrabs& keyboard() const;
    void holdKeys();
    void releaseKeys();
    void startFade(Fade kind);
    void fadeStep();

    platform::Scheduler* scheduler_;
    platform::Screens* screens_;
    SurfaceFactory factory_;
    platform::KeyGrabs* keyboard_;
    bool holdingKeys_ = false;
    DragTargetPickerState state_;
    std::unique_ptr<DragTargetPickerSurface> surface_;
    std::unique_ptr<platform::Timer> fadeTimer_;
    Fade fade_ = Fade::none;
    double fadeFrom_ = 0;
    std::chrono::steady_clock::time_point fadeStart_{};
    // Bumped by every show, so a fade-out that a later show overtook never
    // orders the window out.
    quint64 generation_ = 0;
    quint64 fadeGeneration_ = 0;
};

} // namespace kelo::dragsnap
