#pragma once

#include "switching/CommandPaletteState.h"
#include "switching/WindowThumbnails.h"

#include <QQuickImageProvider>

namespace kelo::switching {

// The palette's pictures for its view: "image://<name>/group/<listing>/<pid>",
// ".../window/<listing>/<window>" and ".../thumb/<generation>/<window>". The
// listing and generation numbers only make each opening's addresses new. A
// missing picture gives a transparent pixel. Answers on the main thread (the
// view loads them synchronously).
class PaletteImageProvider final : public QQuickImageProvider {
public:
    PaletteImageProvider(CommandPaletteState& state, WindowThumbnails& thumbnails);
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;

private:
    CommandPaletteState& state_;
    WindowThumbnails& thumbnails_;
};

} // namespace kelo::switching
