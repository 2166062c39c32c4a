#pragma once

#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

namespace kelo::app {

// Kelo's one permanent presence: an icon in the system tray whose click toggles
// the popover. Made only when a tray host runs; without one there is no item
// and the rest of Kelo works as before.
class StatusItem : public QObject {
    Q_OBJECT
public:
    // None when no tray host is available.
    static std::unique_ptr<StatusItem> make(QObject* parent = nullptr);

    static inline const QString kIconName = QStringLiteral("rectangle.split.2x1");

    // The icon's place on the screen (Qt coordinates), when the host tells it.
    std::optional<QRect> geometry() const;
    QSystemTrayIcon& trayIcon() { return icon_; }

signals:
    void clicked();

private:
    explicit StatusItem(QObject* parent);
    QSystemTrayIcon icon_;
};

} // namespace kelo::app
