// AppDelegate: its making, the one QML engine its views share, the services it
// reaches (those it was given, else the shared ones) and the screens it shows on.
#include "app/AppDelegate.h"

#include "app/PopoverEnvironment.h"

#include "dragsnap/AppIconProvider.h"
#include "switching/PaletteImageProvider.h"
#include "ui/QmlEngine.h"

#include "windows/ScreenGeometry.h"

#include <QQmlContext>

namespace kelo::app {

AppDelegate::AppDelegate(platform::Platform& platform, QObject* parent)
    : AppDelegate(platform, Services{}, parent) {}

AppDelegate::AppDelegate(platform::Platform& platform, Services services, QObject* parent)
    : QObject(parent), platform_(platform), services_(std::move(services)) {}

QQmlEngine& AppDelegate::qmlEngine() {
    if (engine_)
        return *engine_;
    engine_ = &ui::sharedQmlEngine();
    // Views outside the popover that call dismissPopover() reach this no-op.
    if (!engine_->rootContext()->contextObject())
        engine_->rootContext()->setContextObject(new PopoverEnvironment({}, engine_));
    // "image://appicon/<pid>" in every panel; it asks the current platform.
    if (!engine_->imageProvider(QStringLiteral("appicon")))
        engine_->addImageProvider(QStringLiteral("appicon"), new dragsnap::AppIconProvider);
    // "image://palette/..." in the command palette: icons and window pictures of
    // this delegate's palette, in place of any earlier delegate's.
    engine_->removeImageProvider(QStringLiteral("palette"));
    paletteImages_ = new switching::PaletteImageProvider(paletteState(), thumbnails());
    engine_->addImageProvider(QStringLiteral("palette"), paletteImages_);
    return *engine_;
}

windows::WindowResizeService& AppDelegate::resize() const {
    return services_.resize ? *services_.resize : windows::WindowResizeService::shared();
}

windows::SnapPreviewOverlay& AppDelegate::preview() const {
    return services_.preview ? *services_.preview : windows::SnapPreviewOverlay::shared();
}

clipboard::ClipboardService& AppDelegate::clipboardService() const {
    return services_.clipboard ? *services_.clipboard : clipboard::ClipboardService::shared();
}

dashboard::SystemMonitor& AppDelegate::systemMonitor() const {
    return services_.monitor ? *services_.monitor : *ownMonitor_;
}

dashboard::MonitorControlService& AppDelegate::monitorControls() const {
    return services_.controls ? *services_.controls : *ownControls_;
}

dashboard::WorkflowInsightsService& AppDelegate::insights() const {
    return services_.insights ? *services_.insights : dashboard::WorkflowInsightsService::shared();
}

switching::HUDState& AppDelegate::hudState() const {
    return services_.hud ? *services_.hud : switching::HUDState::shared();
}

switching::CommandPaletteState& AppDelegate::paletteState() const {
    return services_.palette ? *services_.palette : switching::CommandPaletteState::shared();
}

switching::WindowThumbnails& AppDelegate::thumbnails() const {
    return services_.thumbnails ? *services_.thumbnails : switching::WindowThumbnails::shared();
}

std::optional<platform::ScreenInfo> AppDelegate::mainOrFirstScreen() {
    return windows::ScreenGeometry::mainOrFirst(platform_.screens());
}

std::optional<platform::ScreenInfo>
AppDelegate::screenShowing(const Rect& frame, std::optional<platform::ScreenInfo> fallback) {
    return windows::ScreenGeometry::screenShowing(frame, platform_.screens().screens(),
                                                  std::move(fallback));
}

} // namespace kelo::app
