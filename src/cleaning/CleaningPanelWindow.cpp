#include "cleaning/CleaningPanelWindow.h"

#include "cleaning/CleaningLog.h"
#include "cleaning/CleaningModeController.h"

#include "platform/Platform.h"
#include "ui/QmlEngine.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickView>

namespace kelo::cleaning {

namespace {
const QUrl kView(QStringLiteral("qrc:/kelo/cleaning/qml/CleaningModeView.qml"));
} // namespace

CleaningPanelWindow::CleaningPanelWindow(QQmlEngine& engine, CleaningModeController& controller,
                                         bool compositing)
    : compositing_(compositing) {
    view_ = std::make_unique<QQuickView>(&engine, nullptr);
    view_->setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                    Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus | Qt::Tool);
    // Without a compositor transparent pixels would show black anyway; the veil
    // is then an opaque black sheet.
    view_->setColor(compositing_ ? QColor(Qt::transparent) : QColor(Qt::black));
    view_->setTitle(kTitle);
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)},
                                 {QStringLiteral("panel"), QVariant::fromValue(this)}});
    view_->setSource(kView);
    if (view_->status() == QQuickView::Error)
        for (const auto& e : view_->errors())
            qCWarning(lcCleaning) << "cleaning view:" << e.toString();
}

CleaningPanelWindow::~CleaningPanelWindow() {
    if (fade_)
        fade_->stop();
}

void CleaningPanelWindow::cover(const platform::ScreenInfo& screen, double primaryHeight) {
    // Screen frames are bottom-left based in device pixels; the window wants the
    // top-left system in its own logical pixels.
    const Rect root = flipped(screen.frame, primaryHeight);
    const double dpr = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    view_->setGeometry(QRect(qRound(root.x / dpr), qRound(root.y / dpr), qRound(root.width / dpr),
                             qRound(root.height / dpr)));
}

void CleaningPanelWindow::setOpacity(double opacity) {
    if (fade_)
        fade_->stop();
    view_->setOpacity(opacity);
}

void CleaningPanelWindow::animateOpacity(double to, platform::Millis duration) {
    if (fade_)
        fade_->stop();
    auto* anim = new QPropertyAnimation(view_.get(), "opacity", this);
    anim->setDuration(int(duration.count()));
    anim->setStartValue(view_->opacity());
    anim->setEndValue(to);
    anim->setEasingCurve(QEasingCurve::InOutQuad);
    fade_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void CleaningPanelWindow::orderFront() {
    if (!shown_) {
        shown_ = true;
        emit shownChanged();
    }
    view_->show();
    view_->raise();
}

void CleaningPanelWindow::orderOut() {
    if (shown_) {
        shown_ = false;
        emit shownChanged();
    }
    view_->hide();
}

quint64 CleaningPanelWindow::nativeWindow() {
    return quint64(view_->winId());
}

std::unique_ptr<CleaningPanel> makeCleaningPanelWindow(CleaningModeController& controller) {
    const bool compositing = platform::Platform::hasCurrent() &&
                             platform::Platform::current().screens().compositingActive();
    return std::make_unique<CleaningPanelWindow>(ui::sharedQmlEngine(), controller, compositing);
}

} // namespace kelo::cleaning
