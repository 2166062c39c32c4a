#include "windows/SnapPreviewWindow.h"

#include "windows/ScreenGeometry.h"
#include "windows/SnapPreviewMask.h"
#include "windows/WindowsLog.h"

#include "platform/Platform.h"
#include "ui/QmlEngine.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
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
    if (view_)
        return;
    view_ = std::make_unique<QQuickView>(&ui::sharedQmlEngine(), nullptr);
    view_->setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                    Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                    Qt::WindowDoesNotAcceptFocus | Qt::Tool);
    view_->setColor(Qt::transparent);
    view_->setTitle(QStringLiteral("Kelo snap preview"));
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    // Its own properties, not the shared engine's root context, which every
    // other view sees.
    view_->setInitialProperties({{QStringLiteral("previewState"), QVariant::fromValue(&state_)},
                                 {QStringLiteral("preview"), QVariant::fromValue(this)}});
    view_->setSource(QUrl(QStringLiteral("qrc:/kelo/windows/qml/SnapPreview.qml")));
    if (view_->status() == QQuickView::Error)
        for (const auto& e : view_->errors())
            qCWarning(lcWindows) << "snap preview:" << e.toString();
    // A view made again covers the screen the last one covered, with its shape.
    if (geometry_.isValid())
        view_->setGeometry(geometry_);
    if (!mask_.isEmpty())
        view_->setMask(mask_);
}

void SnapPreviewWindow::releaseView() {
    // The view draws into a picture the size of the whole screen (8 MiB at
    // 1920 x 1080), kept by Qt for as long as the window exists, hidden or not:
    // a preview that is gone keeps nothing. The next one makes the view again
    // from the engine's compiled copy of its QML, in a few milliseconds.
    if (fade_)
        fade_->stop();
    view_.reset();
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
    const Rect root = ScreenGeometry::convert(screen.frame, primaryHeight);
    const double dpr = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    const QRect logical(qRound(root.x / dpr), qRound(root.y / dpr), qRound(root.width / dpr),
                        qRound(root.height / dpr));
    geometry_ = logical;
    if (view_ && view_->geometry() != logical)
        view_->setGeometry(logical);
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
        if (view_)
            view_->setMask(mask_);
    }
    updateMapping();
}

void SnapPreviewWindow::updateMapping() {
    const bool mapped = shown_ && (compositing_ || !mask_.isEmpty());
    if (mapped && !(view_ && view_->isVisible())) {
        makeView();
        view_->show();
        view_->raise();
    } else if (!mapped && view_ && view_->isVisible()) {
        view_->hide();
    }
}

void SnapPreviewWindow::setOpacity(double opacity) {
    if (fade_)
        fade_->stop();
    makeView();
    view_->setOpacity(opacity);
}

void SnapPreviewWindow::animateOpacity(double to, std::chrono::milliseconds duration,
                                       Curve curve) {
    if (fade_)
        fade_->stop();
    makeView();
    auto* anim = new QPropertyAnimation(view_.get(), "opacity", this);
    anim->setDuration(int(duration.count()));
    anim->setStartValue(view_->opacity());
    anim->setEndValue(to);
    anim->setEasingCurve(curve == Curve::easeIn ? QEasingCurve::InQuad : QEasingCurve::OutQuad);
    fade_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnapPreviewWindow::orderFront() {
    if (!shown_) {
        shown_ = true;
        emit shownChanged();
    }
    updateMapping();
    if (view_ && view_->isVisible())
        view_->raise();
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
