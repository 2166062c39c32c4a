#include "windows/SnapPreviewWindow.h"

#include "windows/ScreenGeometry.h"
#include "windows/SnapPreviewMask.h"
#include "windows/WindowsLog.h"

#include "platform/Platform.h"

#include <QQmlContext>
#include <QQuickView>

#include <cmath>

namespace kelo::windows {

SnapPreviewWindow::SnapPreviewWindow(SnapPreviewState& state) : state_(state) {
    overlay_ = std::make_unique<ui::FadingOverlay>(ui::FadingOverlay::Options{
        QStringLiteral("Kelo snap preview"), /*clickThrough=*/true, nullptr, lcWindows});
    overlay_->view().setColor(Qt::transparent);
    readCompositing();
    overlay_->view().rootContext()->setContextProperty(QStringLiteral("previewState"), &state_);
    overlay_->view().rootContext()->setContextProperty(QStringLiteral("preview"), this);
    overlay_->load(QUrl(QStringLiteral("qrc:/kelo/windows/qml/SnapPreview.qml")));

    for (auto sig : {&SnapPreviewState::primaryChanged, &SnapPreviewState::secondaryChanged,
                     &SnapPreviewState::guideChanged, &SnapPreviewState::highlightChanged})
        connect(&state_, sig, this, &SnapPreviewWindow::updateMask);
    if (platform::Platform::hasCurrent())
        connect(&platform::Platform::current().screens(), &platform::Screens::compositingChanged,
                this, [this] {
                    readCompositing();
                    updateMask();
                });
}

SnapPreviewWindow::~SnapPreviewWindow() = default;

void SnapPreviewWindow::readCompositing() {
    bool on = platform::Platform::hasCurrent() &&
              platform::Platform::current().screens().compositingActive();
    if (on != compositing_) {
        compositing_ = on;
        emit lookChanged();
    }
}

void SnapPreviewWindow::cover(const platform::ScreenInfo& screen) {
    readCompositing();
    double primaryHeight = screen.frame.height;
    if (platform::Platform::hasCurrent())
        primaryHeight = ScreenGeometry::primaryHeight(platform::Platform::current().screens())
                            .value_or(screen.frame.height);
    // X root coordinates are the top-left system in device pixels; Qt places
    // windows in logical pixels.
    overlay_->cover(ScreenGeometry::convert(screen.frame, primaryHeight), screen.devicePixelRatio);
    const double dpr = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    if (pointScale_ != 1 / dpr || containerHeight_ != screen.frame.height) {
        pointScale_ = 1 / dpr;
        containerHeight_ = screen.frame.height;
        emit geometryChanged();
    }
    updateMask();
}

void SnapPreviewWindow::updateMask() {
    QRegion mask;
    if (!compositing_)
        mask = snapPreviewMask(state_, containerHeight_, pointScale_);
    if (mask != mask_ || (!compositing_ && mask.isEmpty())) {
        mask_ = mask;
        // An empty mask means "no shape" to the window system: unmapping is
        // the only way to show nothing without a black full-screen rectangle.
        overlay_->view().setMask(mask_);
    }
    updateMapping();
}

void SnapPreviewWindow::updateMapping() {
    const bool mapped = shown_ && (compositing_ || !mask_.isEmpty());
    if (mapped && !overlay_->view().isVisible()) {
        overlay_->view().show();
        overlay_->view().raise();
    } else if (!mapped && overlay_->view().isVisible()) {
        overlay_->view().hide();
    }
}

void SnapPreviewWindow::setOpacity(double opacity) {
    overlay_->setOpacity(opacity);
}

void SnapPreviewWindow::animateOpacity(double to, std::chrono::milliseconds duration, Curve curve) {
    overlay_->animateOpacity(to, duration,
                             curve == Curve::easeIn ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
}

void SnapPreviewWindow::orderFront() {
    if (!shown_) {
        shown_ = true;
        emit shownChanged();
    }
    updateMapping();
    if (overlay_->view().isVisible())
        overlay_->view().raise();
}

void SnapPreviewWindow::orderOut() {
    if (shown_) {
        shown_ = false;
        emit shownChanged();
    }
    updateMapping();
}

std::unique_ptr<SnapPreviewSurface> makeSnapPreviewWindow(SnapPreviewState& state) {
    return std::make_unique<SnapPreviewWindow>(state);
}

} // namespace kelo::windows
