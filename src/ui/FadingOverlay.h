#pragma once

#include "platform/Geometry.h"

#include <QEasingCurve>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <memory>

class QPropertyAnimation;
class QQmlEngine;
class QQuickView;

namespace kelo::ui {

// A window over a whole screen, above every other, that the window manager never
// manages and that never takes the focus: the snap preview and the cleaning veil
// are drawn in one. It holds the QML view, places it on a screen and fades it;
// what it shows, when it maps and what it does with clicks are its owner's.
class FadingOverlay final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString title;
        // Clicks pass through to the windows below (the preview); otherwise the
        // overlay takes every click on it (the veil).
        bool clickThrough = false;
        // Null: a view with an engine of its own.
        QQmlEngine* engine = nullptr;
        // Where a view that fails to load says why.
        const QLoggingCategory& (*log)() = nullptr;
    };

    explicit FadingOverlay(const Options& options);
    ~FadingOverlay() override;

    QQuickView& view() const { return *view_; }

    // Loads the view's QML; false (and the reasons logged) when it fails.
    bool load(const QUrl& source, const QVariantMap& initialProperties = {});

    // Covers `root`, a rectangle in X root coordinates and device pixels, on a
    // screen of `devicePixelRatio` device pixels per point: Qt places windows in
    // logical pixels.
    void cover(const Rect& root, double devicePixelRatio);
    static QRect logicalGeometry(const Rect& root, double devicePixelRatio);

    // Sets the opacity at once, stopping a fade under way.
    void setOpacity(double opacity);
    // Fades from the opacity it has now, replacing a fade under way.
    void animateOpacity(double to, std::chrono::milliseconds duration, QEasingCurve::Type curve);

private:
    std::unique_ptr<QQuickView> view_;
    QPointer<QPropertyAnimation> fade_;
    const QLoggingCategory& (*log_)();
    QString title_;
};

} // namespace kelo::ui
