// A stand-in for the login manager's session object on a private bus: it
// answers SetBrightness(subsystem, name, value) and prints every call, one a
// line. A device named "refuse" gets an access error, as from a session that
// is not active.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>

#include <cstdio>

class Session : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public slots:
    void SetBrightness(const QString& subsystem, const QString& name, uint value) {
        std::printf("SetBrightness %s %s %u\n", qPrintable(subsystem), qPrintable(name), value);
        std::fflush(stdout);
        if (name == QLatin1String("refuse"))
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the active session"));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Session session;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1/session/auto"), &session,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        std::fprintf(stderr, "cannot register on the bus: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "kelo-test-logind.moc"
