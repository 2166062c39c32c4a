#include "platform/linux/LogindBrightness.h"

#include <QDBusMessage>

namespace kelo::platform {

LogindBrightness::LogindBrightness(QDBusConnection bus) : bus_(std::move(bus)) {}

bool LogindBrightness::set(const QString& subsystem, const QString& device, std::uint32_t value) {
    if (!bus_.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("SetBrightness"));
    call << subsystem << device << quint32(value);
    // A slider drag sends many of these: a session that does not answer at
    // once is not waited on for long.
    QDBusMessage reply = bus_.call(call, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace kelo::platform
