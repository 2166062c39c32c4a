#pragma once

#include <QObject>

namespace kelo::platform {

// The desktop's system tray host (a panel's notification area), followed as it
// comes and goes: at login the panel often starts after Kelo, and panels restart.
class TrayHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrayHost() override = default;

    virtual bool isPresent() = 0;

signals:
    // A host took the tray: the first one, or a new one after a restart.
    void appeared();
    // The host went away; icons must be offered again to the next one.
    void vanished();
};

} // namespace kelo::platform
