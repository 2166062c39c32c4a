/*
 * Implements the preview state's setters through one helper that assigns and emits the field's
 * signal only when the value differs. It also turns optional rectangles into QRectF values for the
 * QML properties, with a default null QRectF standing for an absent one.
 */
#include "windows/SnapPreviewState.h"

namespace kelo::windows {

namespace {

QRectF toQt(const std::optional<Rect>& r) {
    if (!r)
        return {};
    // Values pass through as they are, with no change of origin or axis.
    return QRectF(r->x, r->y, r->width, r->height);
}

template <typename T, typename Signal>
void assign(SnapPreviewState* self, T& field, const T& value, Signal signal) {
    // Equal values emit nothing, so the overlay can set every field on each show without waking up
    // QML bindings or mask updates.
    if (field == value)
        return;
    field = value;
    emit(self->*signal)();
}

} // namespace

SnapPreviewState::SnapPreviewState(QObject* parent) : QObject(parent) {}

void SnapPreviewState::setPrimary(const Rect& r) {
    assign(this, primary_, r, &SnapPreviewState::primaryChanged);
}
void SnapPreviewState::setSecondary(const std::optional<Rect>& r) {
    assign(this, secondary_, r, &SnapPreviewState::secondaryChanged);
}
void SnapPreviewState::setGuide(const std::optional<Rect>& r) {
    assign(this, guide_, r, &SnapPreviewState::guideChanged);
}
void SnapPreviewState::setHighlight(const std::optional<Rect>& r) {
    assign(this, highlight_, r, &SnapPreviewState::highlightChanged);
}
void SnapPreviewState::setIndicator(const std::optional<QString>& text) {
    assign(this, indicator_, text, &SnapPreviewState::indicatorChanged);
}
void SnapPreviewState::setAnimate(bool on) {
    assign(this, animate_, on, &SnapPreviewState::animateChanged);
}

bool SnapPreviewState::isDrawable(const std::optional<Rect>& r) {
    // Both sides must be strictly over 1: a 1 x 40 rectangle is not drawn, a 1.5 x 40 one is.
    return r && r->width > 1 && r->height > 1;
}

QRectF SnapPreviewState::primaryRect() const {
    return toQt(primary_);
}
QRectF SnapPreviewState::secondaryRect() const {
    return toQt(secondary_);
}
QRectF SnapPreviewState::guideRect() const {
    return toQt(guide_);
}
QRectF SnapPreviewState::highlightRect() const {
    return toQt(highlight_);
}

} // namespace kelo::windows
