#pragma once

#include "platform/Geometry.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kelo::windows {

// What the snap preview shows. Rectangles are in the preview window's own
// coordinates: origin at the bottom-left of the covered screen, y up. Setters
// notify only on a change (rectangles compare exactly). For QML each optional
// rectangle reads as a null QRectF plus a has* flag when absent.
class SnapPreviewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the preview's state")
    Q_PROPERTY(QRectF primary READ primaryRect NOTIFY primaryChanged)
    Q_PROPERTY(QRectF secondary READ secondaryRect NOTIFY secondaryChanged)
    Q_PROPERTY(bool hasSecondary READ hasSecondary NOTIFY secondaryChanged)
    Q_PROPERTY(QRectF guide READ guideRect NOTIFY guideChanged)
    Q_PROPERTY(bool hasGuide READ hasGuide NOTIFY guideChanged)
    Q_PROPERTY(QRectF highlight READ highlightRect NOTIFY highlightChanged)
    Q_PROPERTY(bool hasHighlight READ hasHighlight NOTIFY highlightChanged)
    Q_PROPERTY(QString indicator READ indicatorText NOTIFY indicatorChanged)
    Q_PROPERTY(bool hasIndicator READ hasIndicator NOTIFY indicatorChanged)
    Q_PROPERTY(bool animate READ animate NOTIFY animateChanged)
public:
    explicit SnapPreviewState(QObject* parent = nullptr);

    Rect primary() const { return primary_; }
    std::optional<Rect> secondary() const { return secondary_; }
    std::optional<Rect> guide() const { return guide_; }
    std::optional<Rect> highlight() const { return highlight_; }
    std::optional<QString> indicator() const { return indicator_; }
    bool animate() const { return animate_; }

    void setPrimary(const Rect& r);
    void setSecondary(const std::optional<Rect>& r);
    void setGuide(const std::optional<Rect>& r);
    void setHighlight(const std::optional<Rect>& r);
    void setIndicator(const std::optional<QString>& text);
    void setAnimate(bool on);

    // A piece is drawn only for a present rectangle with both sides over 1 pt.
    static bool isDrawable(const std::optional<Rect>& r);

    QRectF primaryRect() const;
    QRectF secondaryRect() const;
    QRectF guideRect() const;
    QRectF highlightRect() const;
    QString indicatorText() const { return indicator_.value_or(QString()); }
    bool hasSecondary() const { return secondary_.has_value(); }
    bool hasGuide() const { return guide_.has_value(); }
    bool hasHighlight() const { return highlight_.has_value(); }
    bool hasIndicator() const { return indicator_.has_value(); }

signals:
    void primaryChanged();
    void secondaryChanged();
    void guideChanged();
    void highlightChanged();
    void indicatorChanged();
    void animateChanged();

private:
    Rect primary_;
    std::optional<Rect> secondary_;
    std::optional<Rect> guide_;
    std::optional<Rect> highlight_;
    std::optional<QString> indicator_;
    bool animate_ = true;
};

} // namespace kelo::windows
