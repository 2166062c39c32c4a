#pragma once

#include "cleaning/CleaningPanel.h"

#include "ui/FadingOverlay.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QQuickView;

namespace kelo::cleaning {

class CleaningModeController;

// A veil: a frameless, override-redirect QML window over one whole screen, above
// every other window, that never takes the focus (the keyboard is locked anyway)
// and takes every click, so nothing but its button can be reached. With a
// compositing manager it is translucent; without one it is drawn opaque.
class CleaningPanelWindow final : public QObject, public CleaningPanel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller makes the veils")
    Q_PROPERTY(bool compositing READ compositing CONSTANT)
    // The symbol's pulse runs only while this is true.
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
public:
    CleaningPanelWindow(QQmlEngine& engine, CleaningModeController& controller, bool compositing);
    ~CleaningPanelWindow() override;

    void cover(const platform::ScreenInfo& screen, double primaryHeight) override;
    void setOpacity(double opacity) override;
    void animateOpacity(double to, platform::Millis duration) override;
    void orderFront() override;
    void orderOut() override;
    quint64 nativeWindow() override;

    bool compositing() const { return compositing_; }
    bool isShown() const { return shown_; }
    QQuickView* view() const { return &overlay_.view(); }

    static inline const QString kTitle = QStringLiteral("Kelo cleaning mode");

signals:
    void shownChanged();

private:
    ui::FadingOverlay overlay_;
    bool compositing_;
    bool shown_ = false;
};

// A veil for the controller on the current platform's desktop, sharing one QML
// engine with every other veil.
std::unique_ptr<CleaningPanel> makeCleaningPanelWindow(CleaningModeController& controller);

} // namespace kelo::cleaning
