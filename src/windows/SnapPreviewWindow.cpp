#include "windows/SnapPreviewWindow.h"

#include "windows/QmlModuleViews.h"
#include "windows/ScreenGeometry.h"
#include "windows/SnapPreviewMask.h"
#include "windows/WindowsLog.h"

#include "platform/Platform.h"
#include "ui/QmlEngine.h"

#include <QQuickView>

#include <cmath>

namespace kelo::windows {

SnapPreviewWindow::SnapPreviewWindow(SnapPreviewState& state) : state_(state) {
    readCompositing();
    makeView();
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

void SnapPreviewWindow::makeView() {
    if (overlay_)
        return;
    overlay_ = std::make_unique<ui::FadingOverlay>(
        ui::FadingOverlay::Options{QStringLiteral("Kelo snap preview"), /*clickThrough=*/true,
                                   &ui::sharedQmlEngine(), lcWindows});
    overlay_->view().setColor(Qt::transparent);
    // Its own properties, not the shared engine's root context, which every
    // other view sees.
    overlay_->load(qmlModuleView(QStringLiteral("SnapPreview.qml")),
                   {{QStringLiteral("previewState"), QVariant::fromValue(&state_)},
                    {QStringLiteral("preview"), QVariant::fromValue(this)}});
    // A view made again covers the screen the last one covered, with its shape.
    if (coveredRatio_ > 0)
        overlay_->cover(coveredRoot_, coveredRatio_);
    if (!mask_.isEmpty())
        overlay_->view().setMask(mask_);
}

void SnapPreviewWindow::releaseView() {
    // The view draws into a picture the size of the whole screen (8 MiB at
    // 1920 x 1080), kept by Qt for as long as the window exists, hidden or not:
    // a preview that is gone keeps nothing. The next one makes the view again
    // from the engine's compiled copy of its QML, in a few milliseconds.
    overlay_.reset();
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
    coveredRoot_ = ScreenGeometry::convert(screen.frame, primaryHeight);
    coveredRatio_ = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    if (overlay_)
        overlay_->cover(coveredRoot_, coveredRatio_);
    const double dpr = coveredRatio_;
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
        if (overlay_)
            overlay_->view().setMask(mask_);
    }
    updateMapping();
}

void SnapPreviewWindow::updateMapping() {
    const bool mapped = shown_ && (compositing_ || !mask_.isEmpty());
    if (mapped && !(overlay_ && overlay_->view().isVisible())) {
        makeView();
        overlay_->view().show();
        overlay_->view().raise();
    } else if (!mapped && overlay_ && overlay_->view().isVisible()) {
        overlay_->view().hide();
    }
}

void SnapPreviewWindow::setOpacity(double opacity) {
    makeView();
    overlay_->setOpacity(opacity);
}

void SnapPreviewWindow::animateOpacity(double to, std::chrono::milliseconds duration, Curve curve) {
    makeView();
    overlay_->animateOpacity(to, duration,
                             curve == Curve::easeIn ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
}

void SnapPreviewWindow::orderFront() {
    if (!shown_) {
        shown_ = true;
        emit shownChanged();
    }
    updateMapping();
    if (overlay_ && overlay_->view().isVisible())
        overlay_->view().raise();
}

void SnapPreviewWindow::orderOut() {
    if (shown_) {
        shown_ = false;
        emit shownChanged();
    }
    updateMapping();
    releaseView();
}

std::unique_ptr<SnapPreviewSurface> makeSnapPreviewWindow(SnapPreviewState& state) {
    return std::make_unique<SnapPreviewWindow>(state);
}

} // namespace kelo::windows
