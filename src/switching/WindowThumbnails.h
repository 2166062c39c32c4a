#pragma once

#include "platform/Platform.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace kelo::switching {

// Small live pictures of windows for the command palette, with the cache that
// the palette empties each time it hides, so every opening shows current
// pictures. Only successful captures are kept; a failure stores nothing, so the
// next request tries again. Main thread only.
class WindowThumbnails : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the palette's pictures")
    // Changes each time the cache is emptied; part of the view's image addresses.
    // A double for the view, as QML has no 64-bit integer (exact up to 2^53).
    Q_PROPERTY(double generation READ generationForView NOTIFY generationChanged)
public:
    using Completion = std::function<void(QImage)>;

    // `platform` null: the current platform at every use.
    explicit WindowThumbnails(platform::Platform* platform = nullptr, QObject* parent = nullptr);

    static WindowThumbnails& shared();

    // The cached picture at once (the capture permission is not consulted for
    // it); else nothing without the permission; else a capture fitted to
    // `maximum`, stored when it gives a picture. `done` may run before this
    // returns. A capture that was still running when the cache was emptied is
    // dropped: its picture belongs to an opening that has ended.
    void windowThumbnail(platform::WindowId window, QSize maximum, Completion done);

    // Empties the cache; running captures will not land in it.
    void removeAllObjects();

    std::optional<QImage> cached(platform::WindowId window) const;
    int count() const { return int(cache_.size()); }
    quint64 generation() const { return generation_; }
    double generationForView() const { return double(generation_); }

    // The view's request, at the palette's size: true when the picture is
    // already there; else `ready` follows when a capture gives one. A window
    // already being captured for the view is not captured twice.
    Q_INVOKABLE bool request(quint64 window);

    static constexpr QSize kPaletteSize{96, 96};

signals:
    void ready(quint64 window);
    void generationChanged();

private:
    platform::Platform& platform() const;

    platform::Platform* platform_;
    QHash<platform::WindowId, QImage> cache_;
    QSet<platform::WindowId> viewPending_; // the view's captures under way
    quint64 generation_ = 1;
};

} // namespace kelo::switching
