#include "app/StatusItem.h"

#include "app/AppIcons.h"
#include "app/AppLog.h"

namespace kelo::app {

std::unique_ptr<StatusItem> StatusItem::make(QObject* parent) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(lcApp) << "no system tray on this desktop; Kelo runs without its tray icon";
        return nullptr;
    }
    return std::unique_ptr<StatusItem>(new StatusItem(parent));
}

StatusItem::StatusItem(QObject* parent) : QObject(parent) {
    icon_.setIcon(appIcon(kIconName));
    icon_.setToolTip(QStringLiteral("Kelo"));
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit clicked();
            });
    icon_.show();
}

std::optional<QRect> StatusItem::geometry() const {
    QRect g = icon_.geometry();
    if (!g.isValid() || g.isEmpty())
        return std::nullopt;
    return g;
}

} // namespace kelo::app
