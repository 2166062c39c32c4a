#pragma once

#include <QQuickImageProvider>

namespace kelo::dragsnap {

// "image://<name>/<pid>": the running application's icon, from the current
// platform. An app without one gives a transparent pixel, so views draw their
// own placeholder.
class AppIconProvider final : public QQuickImageProvider {
public:
    AppIconProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;
};

} // namespace kelo::dragsnap
