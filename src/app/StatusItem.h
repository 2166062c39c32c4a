#pragma once

#include "platform/TrayHost.h"

#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <optional>

namespace kelo::app {

// Kelo's one permanent presence: an icon in the system tray whose click toggles
// the popover. Made once at launch whether or not a tray host runs: at login the
// panel often starts after Kelo, so the icon is offered to each host that appears
// (the first one, and the next one after a panel restart). Without a host the rest
// of Kelo works as before.
class StatusItem : public QObject {
    Q_OBJECT
public:
    explicit StatusItem(platform::TrayHost& host, QObject* parent = nullptr);

    static inline const QString kIconName = QStringLiteral("rectangle.split.2x1");

    // Whether a tray host shows the icon (the item can be clicked).
    bool isInTray() const { return host_.isPresent(); }
    // The icon's place on the screen (Qt coordinates), when the host tells it.
    std::optional<QRect> geometry() const;
    QSystemTrayIcon& trayIcon() { return icon_; }
    // How many times the icon was offered to a host.
    int offers() const { return offers_; }

signals:
    void clicked();

private:
    void offerToHost();

    platform::TrayHost& host_;
    QSystemTrayIcon icon_;
    int offers_ = 0;
};

} // namespace kelo::app
