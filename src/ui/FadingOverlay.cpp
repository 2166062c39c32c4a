/*
 * Wraps a QQuickView in a frameless, always-on-top window that bypasses the window manager and
 * never takes focus, optionally sharing an engine. load reports QML errors to the owner's log
 * category. cover converts a device-pixel root rectangle to logical pixels before placing the
 * view. setOpacity and animateOpacity both stop the fade held in fade_ first, so at most one
 * animation drives the view's opacity.
 */
#include "ui/FadingOverlay.h"

#include <QPropertyAnimation>
#include <QQuickView>

namespace kelo::ui {

FadingOverlay::FadingOverlay(const Options& options) : log_(options.log), title_(options.title) {
    view_ = options.engine ? std::make_unique<QQuickView>(options.engine, nullptr)
                           : std::make_unique<QQuickView>();
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                            Qt::Tool;
    if (options.clickThrough)
        flags |= Qt::WindowTransparentForInput;
    view_->setFlags(flags);
    view_->setTitle(options.title);
    // The root QML item follows the window's size, so cover resizes the content too.
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
}

FadingOverlay::~FadingOverlay() {
    // Stops a fade still running so it no longer drives the view's opacity as the overlay is torn
    // down.
    if (fade_)
        fade_->stop();
}

bool FadingOverlay::load(const QUrl& source, const QVariantMap& initialProperties) {
    if (!initialProperties.isEmpty())
        view_->setInitialProperties(initialProperties);
    view_->setSource(source);
    // Any status other than Error counts as loaded.
    if (view_->status() != QQuickView::Error)
        return true;
    if (log_)
        for (const auto& e : view_->errors())
            qCWarning(log_) << title_ << "view:" << e.toString();
    return false;
}

QRect FadingOverlay::logicalGeometry(const Rect& root, double devicePixelRatio) {
    // A non-positive ratio counts as 1. Example: root x 1920, width 3840 at ratio 2 gives logical
    // x 960, width 1920.
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return QRect(qRound(root.x / dpr), qRound(root.y / dpr), qRound(root.width / dpr),
                 qRound(root.height / dpr));
}

void FadingOverlay::cover(const Rect& root, double devicePixelRatio) {
    const QRect logical = logicalGeometry(root, devicePixelRatio);
    if (view_->geometry() != logical)
        view_->setGeometry(logical);
}

void FadingOverlay::setOpacity(double opacity) {
    if (fade_)
        fade_->stop();
    view_->setOpacity(opacity);
}

void FadingOverlay::animateOpacity(double to, std::chrono::milliseconds duration,
                                   QEasingCurve::Type curve) {
    if (fade_)
        fade_->stop();
    // Parented to the overlay and started from the current opacity, so a replaced fade carries on
    // from where the last one stopped.
    auto* anim = new QPropertyAnimation(view_.get(), "opacity", this);
    anim->setDuration(int(duration.count()));
    anim->setStartValue(view_->opacity());
    anim->setEndValue(to);
    anim->setEasingCurve(curve);
    fade_ = anim;
    // DeleteWhenStopped frees the animation when it ends or is stopped; fade_, a QPointer, then
    // reads null.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace kelo::ui
