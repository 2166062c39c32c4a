/*
 * Implements the veil on top of a FadingOverlay. The constructor picks a transparent or opaque
 * black background from the compositing flag and loads the cleaning view with the controller and
 * this panel handed in by name. cover converts the screen frame into window coordinates, and
 * orderFront and orderOut keep the shown property in step with the window's visibility.
 * makeCleaningPanelWindow reads the compositing flag from the current platform and uses the shared
 * QML engine.
 */
#include "cleaning/CleaningPanelWindow.h"

#include "cleaning/CleaningLog.h"
#include "cleaning/CleaningModeController.h"
#include "cleaning/QmlModuleViews.h"

#include "platform/Platform.h"
#include "ui/QmlEngine.h"

#include <QQmlEngine>
#include <QQuickView>

namespace kelo::cleaning {

CleaningPanelWindow::CleaningPanelWindow(QQmlEngine& engine, CleaningModeController& controller,
                                         bool compositing)
    : overlay_(ui::FadingOverlay::Options{kTitle, /*clickThrough=*/false, &engine, lcCleaning}),
      compositing_(compositing) {
    // Without a compositor transparent pixels would show black anyway; the veil
    // is then an opaque black sheet.
    overlay_.view().setColor(compositing_ ? QColor(Qt::transparent) : QColor(Qt::black));
    // The view reaches the controller and this panel under the property names "controller" and
    // "panel".
    overlay_.load(qmlModuleView(QStringLiteral("CleaningModeView.qml")),
                  {{QStringLiteral("controller"), QVariant::fromValue(&controller)},
                   {QStringLiteral("panel"), QVariant::fromValue(this)}});
}

CleaningPanelWindow::~CleaningPanelWindow() = default;

void CleaningPanelWindow::cover(const platform::ScreenInfo& screen, double primaryHeight) {
    // Screen frames are bottom-left based in device pixels; the window wants the
    // top-left system.
    overlay_.cover(flipped(screen.frame, primaryHeight), screen.devicePixelRatio);
}

void CleaningPanelWindow::setOpacity(double opacity) {
    overlay_.setOpacity(opacity);
}

void CleaningPanelWindow::animateOpacity(double to, platform::Millis duration) {
    overlay_.animateOpacity(to, duration, QEasingCurve::InOutQuad);
}

void CleaningPanelWindow::orderFront() {
    // shownChanged fires only when the state really changes, so a repeated orderFront does not
    // restart what the view ties to it.
    if (!shown_) {
        shown_ = true;
        emit shownChanged();
    }
    // Show and raise run on every call, even when the veil is already shown, so a repeat call puts
    // it back over windows mapped since.
    overlay_.view().show();
    overlay_.view().raise();
}

void CleaningPanelWindow::orderOut() {
    if (shown_) {
        shown_ = false;
        emit shownChanged();
    }
    overlay_.view().hide();
}

quint64 CleaningPanelWindow::nativeWindow() {
    // Qt's winId creates the native window if it does not exist yet, so the answer is a real
    // window id once the view exists.
    return quint64(overlay_.view().winId());
}

std::unique_ptr<CleaningPanel> makeCleaningPanelWindow(CleaningModeController& controller) {
    // With no current platform, compositing counts as absent and the veil is drawn opaque black.
    const bool compositing = platform::Platform::hasCurrent() &&
                             platform::Platform::current().screens().compositingActive();
    return std::make_unique<CleaningPanelWindow>(ui::sharedQmlEngine(), controller, compositing);
}

} // namespace kelo::cleaning
