#include "cleaning/CleaningPanelWindow.h"

#include "cleaning/CleaningLog.h"
#include "cleaning/CleaningModeController.h"

#include "platform/Platform.h"
#include "ui/QmlEngine.h"

#include <QQmlEngine>
#include <QQuickView>

// The registration of the module's C++ types, made by the build. A static
// library keeps an object file only when something refers to it, so the window
// that loads the module refers to this.
void qml_register_types_Kelo_Cleaning();

namespace kelo::cleaning {

namespace {
const QUrl kView(QStringLiteral("qrc:/qt-project.org/imports/Kelo/Cleaning/CleaningModeView.qml"));
} // namespace

CleaningPanelWindow::CleaningPanelWindow(QQmlEngine& engine, CleaningModeController& controller,
                                         bool compositing)
    : overlay_(ui::FadingOverlay::Options{kTitle, /*clickThrough=*/false, &engine, lcCleaning}),
      compositing_(compositing) {
    volatile auto registration = &qml_register_types_Kelo_Cleaning;
    Q_UNUSED(registration);
    // Without a compositor transparent pixels would show black anyway; the veil
    // is then an opaque black sheet.
    overlay_.view().setColor(compositing_ ? QColor(Qt::transparent) : QColor(Qt::black));
    overlay_.load(kView, {{QStringLiteral("controller"), QVariant::fromValue(&controller)},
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
    if (!shown_) {
        shown_ = true;
        emit shownChanged();
    }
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
    return quint64(overlay_.view().winId());
}

std::unique_ptr<CleaningPanel> makeCleaningPanelWindow(CleaningModeController& controller) {
    const bool compositing = platform::Platform::hasCurrent() &&
                             platform::Platform::current().screens().compositingActive();
    return std::make_unique<CleaningPanelWindow>(ui::sharedQmlEngine(), controller, compositing);
}

} // namespace kelo::cleaning
