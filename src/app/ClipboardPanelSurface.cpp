#include "app/ClipboardPanelSurface.h"

#include "app/PanelWindow.h"
#include "clipboard/ClipboardThumbnails.h"
#include "clipboard/ClipboardViews.h"

namespace kelo::app {

std::unique_ptr<ui::PanelSurface>
makeClipboardPanelSurface(QQmlEngine& engine, platform::Screens& screens,
                          clipboard::ClipboardService& service,
                          clipboard::ClipboardHistoryModel& model) {
    // This service's pictures, in place of those of a service made earlier in the
    // same engine (the engine is the program's one, and may outlive a service).
    const QString provider = QStringLiteral("clipboard");
    engine.removeImageProvider(provider);
    engine.addImageProvider(provider, new clipboard::ClipboardThumbnails(service));
    auto window = std::make_unique<PanelWindow>(
        engine, screens, clipboard::historyViewUrl(),
        QVariantMap{{QStringLiteral("service"), QVariant::fromValue<QObject*>(&service)},
                    {QStringLiteral("history"), QVariant::fromValue<QObject*>(&model)}},
        QStringLiteral("Clipboard History"));
    if (!window->isValid())
        return nullptr;
    return window;
}

} // namespace kelo::app
