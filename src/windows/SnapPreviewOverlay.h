#pragma once

#include "windows/SnapPreviewState.h"
#include "windows/SnapPreviewSurface.h"

#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelo::windows {

// Owner of the snap preview window. Keyboard snaps flash it (it fades out by
// itself 0.7 s later); drags show it persistently until they hide it.
// Rectangles passed in are in global screen coordinates (bottom-left origin).
class SnapPreviewOverlay : public QObject {
    Q_OBJECT
public:
    using SurfaceFactory = std::function<std::unique_ptr<SnapPreviewSurface>(SnapPreviewState&)>;

    // `scheduler` null: the current platform's at every use. `factory` null: the
    // QML window.
    explicit SnapPreviewOverlay(platform::Scheduler* scheduler = nullptr,
                                SurfaceFactory factory = {}, QObject* parent = nullptr);
    ~SnapPreviewOverlay() override;

    static SnapPreviewOverlay& shared();

    void flash(const Rect& primary, const std::optional<Rect>& secondary,
               const std::optional<QString>& indicator, const platform::ScreenInfo& screen);
    void showPersistent(const Rect& primary, const std::optional<Rect>& guide,
                        const std::optional<Rect>& highlight,
                        const std::optional<QString>& indicator,
                        const platform::ScreenInfo& screen);
    // Fades out and orders the window out; touches no other state.
    void hide();

    // True while a drag's preview is up; read and reset by the drag code.
    bool isPersistent() const { return persistent_; }
    void setPersistent(bool on) { persistent_ = on; }

    // Replaces how the window is made; only before the first show made one (tests
    // of the callers use it with the shared overlay).
    void setSurfaceFactory(SurfaceFactory factory);

    SnapPreviewState& state() { return state_; }
    // The window, once a show made it.
    SnapPreviewSurface* surface() const { return surface_.get(); }

    static constexpr std::chrono::milliseconds kFlashDuration{700};
    static constexpr std::chrono::milliseconds kFadeIn{150};
    static constexpr std::chrono::milliseconds kFadeOut{250};

private:
    platform::Scheduler& scheduler() const;
    void ensureSurface(const platform::ScreenInfo& screen);
    void fadeIn();
    static Rect toLocal(const Rect& r, const platform::ScreenInfo& screen);

    platform::Scheduler* scheduler_;
    SurfaceFactory factory_;
    SnapPreviewState state_;
    std::unique_ptr<SnapPreviewSurface> surface_;
    std::unique_ptr<platform::Timer> hideTimer_;
    std::unique_ptr<platform::Timer> orderOutTimer_;
    // Bumped by every show, so a fade-out that a later show overtook never orders
    // the window out.
    quint64 generation_ = 0;
    bool fadingOut_ = false;
    bool persistent_ = false;
};

} // namespace kelo::windows
