#pragma once

#include <QDBusConnection>
#include <QString>

#include <cstdint>

namespace kelo::platform {

// The login session's SetBrightness over D-Bus, which lets the user of the
// active session set a backlight that only root may write to.
class LogindBrightness {
public:
    // The system bus unless told otherwise (tests use a private bus).
    explicit LogindBrightness(QDBusConnection bus = QDBusConnection::systemBus());

    // True when the session answered without an error.
    bool set(const QString& subsystem, const QString& device, std::uint32_t value);

    static inline const QString kService = QStringLiteral("org.freedesktop.login1");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/login1/session/auto");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.login1.Session");

private:
    QDBusConnection bus_;
};

} // namespace kelo::platform
