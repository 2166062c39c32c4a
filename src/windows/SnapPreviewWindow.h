#pragma once

#include "windows/SnapPreviewState.h"
#include "windows/SnapPreviewSurface.h"

#include "ui/FadingOverlay.h"

#include <QObject>
#include <QRegion>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickView;

namespace kelo::windows {

// The preview's window: a frameless, override-redirect, click-through QML window
// above all others that never takes the focus. With a compositing manager it is
// translucent; without one it is shaped to the tiles and draws them opaque. Its
// colours are the panels' theme (Kelo.Ui), read by the view itself.
class SnapPreviewWindow final : public QObject, public SnapPreviewSurface {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the preview's window")
    Q_PROPERTY(bool compositing READ compositing NOTIFY lookChanged)
    // Animations that run forever (the guide's pulse, the outline's march) run
    // only while this is true.
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(double pointScale READ pointScale NOTIFY geometryChanged)
    Q_PROPERTY(double containerHeight READ containerHeight NOTIFY geometryChanged)
public:
    explicit SnapPreviewWindow(SnapPreviewState& state);
    ~SnapPreviewWindow() override;

    void cover(const platform::ScreenInfo& screen) override;
    void setOpacity(double opacity) override;
    void animateOpacity(double to, std::chrono::milliseconds duration, Curve curve) override;
    void orderFront() override;
    void orderOut() override;
    bool isShown() const override { return shown_; }

    bool compositing() const { return compositing_; }
    double pointScale() const { return pointScale_; }
    // The covered screen's height in points.
    double containerHeight() const { return containerHeight_; }

    // Null once the preview is ordered out, until it is shown again.
    QQuickView* view() const { return overlay_ ? &overlay_->view() : nullptr; }
    // The shape in use without a compositing manager (empty with one).
    QRegion currentMask() const { return mask_; }

signals:
    void lookChanged();
    void shownChanged();
    void geometryChanged();

private:
    void makeView();
    void releaseView();
    void readCompositing();
    void updateMask();
    void updateMapping();

    SnapPreviewState& state_;
    std::unique_ptr<ui::FadingOverlay> overlay_;
    bool compositing_ = true;
    bool shown_ = false;
    double pointScale_ = 1;
    double containerHeight_ = 0;
    // The covered screen in X root coordinates and its device pixels per point
    // (0: none yet), kept for a view made again.
    Rect coveredRoot_;
    double coveredRatio_ = 0;
    QRegion mask_;
};

std::unique_ptr<SnapPreviewSurface> makeSnapPreviewWindow(SnapPreviewState& state);

} // namespace kelo::windows
