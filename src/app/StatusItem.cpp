#include "app/StatusItem.h"

#include "app/AppIcons.h"
#include "app/AppLog.h"
#include "app/AppLogText.h"

namespace kelo::app {

StatusItem::StatusItem(platform::TrayHost& host, QObject* parent) : QObject(parent), host_(host) {
    icon_.setIcon(appIcon(kIconName));
    icon_.setToolTip(QStringLiteral("Kelo"));
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit clicked();
            });
    connect(&host_, &platform::TrayHost::appeared, this, &StatusItem::offerToHost);
    if (host_.isPresent())
        offerToHost();
    else
        qCInfo(lcApp) << logtext::kNoTray;
}

void StatusItem::offerToHost() {
    // Qt docks the icon only when it is shown while a tray exists; showing it again
    // (hidden first, since a second show is ignored) docks it with the new host.
    ++offers_;
    icon_.hide();
    icon_.show();
    qCDebug(lcApp) << "tray icon offered to the tray host";
}

std::optional<QRect> StatusItem::geometry() const {
    QRect g = icon_.geometry();
    if (!g.isValid() || g.isEmpty())
        return std::nullopt;
    return g;
}

} // namespace kelo::app
