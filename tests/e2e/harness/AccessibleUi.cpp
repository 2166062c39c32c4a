/*
 * Reads the controls Qt programs publish on a desktop's AT-SPI accessibility bus. connect asks the
 * session bus's launcher for the accessibility bus address, opens a private connection to it under
 * a unique name and keeps only that name. Each later query looks the connection up again by that
 * name. controls walks registry, then programs, then windows, and takes the first window whose
 * Name matches. It collects that window's descendants depth-first, each read with several blocking
 * calls for role, name, description, extents, state bits and, for sliders, the value. It then
 * clears showing for any control whose centre lies outside the window's extents.
 */
#include "AccessibleUi.h"

#include "Desktop.h"
#include "Wait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <atomic>

namespace kelo::e2e {

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
// Bits of an AT-SPI state set.
constexpr int kStateChecked = 4;
constexpr int kStateSelected = 23;
constexpr int kStateShowing = 25;
// Each call's deadline: a program that stops answering fails the wait, not the run.
constexpr int kCallMs = 3000;

// A bus object as GetChildren names it: the owning connection's service name plus the object path.
struct Ref {
    QString service, path;
};

// Blocks for at most kCallMs; a timeout or error comes back as an error message rather than a
// reply, which firstAnswer turns into an invalid QVariant.
QDBusMessage call(const QDBusConnection& bus, const Ref& r, const QString& interface,
                  const QString& method, const QList<QVariant>& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(r.service, r.path, interface, method);
    m.setArguments(args);
    return bus.call(m, QDBus::Block, kCallMs);
}

QVariant firstAnswer(const QDBusMessage& reply) {
    // Any error, timeout or empty reply gives an invalid QVariant, so callers see empty strings,
    // empty lists or zero instead of a failure.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().front();
}

// One property at a time: Qt's bridge has no answer for Properties.GetAll.
QVariant property(const QDBusConnection& bus, const Ref& r, const QString& interface,
                  const QString& name) {
    const QVariant v = firstAnswer(call(bus, r, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {interface, name}));
    // Get answers with the value wrapped in a D-Bus variant; unwrapping an invalid answer gives an
    // invalid QVariant again.
    return v.value<QDBusVariant>().variant();
}

// GetChildren answers an array of (service, object path) structures. When there is no usable
// answer the list is empty, which also ends the recursion in collect.
std::vector<Ref> children(const QDBusConnection& bus, const Ref& r) {
    std::vector<Ref> out;
    const QVariant v = firstAnswer(call(bus, r, kAccessible, QStringLiteral("GetChildren")));
    if (!v.canConvert<QDBusArgument>())
        return out;
    const QDBusArgument arg = v.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString service;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> service >> path;
        arg.endStructure();
        out.push_back({service, path.path()});
    }
    arg.endArray();
    return out;
}

QString nameOf(const QDBusConnection& bus, const Ref& r) {
    return property(bus, r, kAccessible, QStringLiteral("Name")).toString();
}

AccessibleControl read(const QDBusConnection& bus, const Ref& r) {
    AccessibleControl c;
    c.role = firstAnswer(call(bus, r, kAccessible, QStringLiteral("GetRoleName"))).toString();
    c.name = nameOf(bus, r);
    c.description = property(bus, r, kAccessible, QStringLiteral("Description")).toString();
    const QVariant extents = firstAnswer(call(bus, r, QStringLiteral("org.a11y.atspi.Component"),
                                              QStringLiteral("GetExtents"), {QVariant(0u)}));
    // Without a structure in the answer, c.extents keeps its default value, and showing then
    // depends on that value's width and height.
    if (extents.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = extents.value<QDBusArgument>();
        arg.beginStructure();
        arg >> c.extents.x >> c.extents.y >> c.extents.width >> c.extents.height;
        arg.endStructure();
    }
    const auto states =
        qdbus_cast<QList<uint>>(firstAnswer(call(bus, r, kAccessible, QStringLiteral("GetState"))));
    // The state set is a list of 32-bit words: bit n sits in word n / 32 at position n % 32, so
    // bit 25 is bit 25 of word 0. A bit past the end of the list reads as false, so a missing
    // GetState answer leaves every state false.
    auto has = [&](int bit) {
        const auto word = std::size_t(bit / 32);
        return word < std::size_t(states.size()) && (states[qsizetype(word)] >> (bit % 32)) & 1u;
    };
    c.checked = has(kStateChecked);
    c.selected = has(kStateSelected);
    // A control the program calls showing but that has no area on screen counts as hidden.
    c.showing = has(kStateShowing) && c.extents.width > 0 && c.extents.height > 0;
    // The Value property is read only for sliders, saving a call per control; value stays empty
    // when the property has no answer.
    if (c.role == QStringLiteral("slider")) {
        const QVariant value = property(bus, r, QStringLiteral("org.a11y.atspi.Value"),
                                        QStringLiteral("CurrentValue"));
        if (value.isValid())
            c.value = value.toDouble();
    }
    return c;
}

// Pre-order walk: each child is appended before its own descendants, so the list follows the
// program's own order; the starting object itself is not appended.
void collect(const QDBusConnection& bus, const Ref& r, std::vector<AccessibleControl>& out) {
    for (const Ref& child : children(bus, r)) {
        out.push_back(read(bus, child));
        collect(bus, child, out);
    }
}

} // namespace

std::unique_ptr<AccessibleUi> AccessibleUi::connect(Desktop& desktop, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    // An empty session-bus address means the desktop was started without its accessibility bus.
    if (desktop.sessionBus().isEmpty())
        return fail(QStringLiteral("the desktop has no accessibility bus"));
    ensureCoreApplication();
    // connectToBus with a name already in use hands back that existing connection, so each
    // instance numbers its own; the counter is atomic so concurrent connects never share a number.
    static std::atomic<int> made{0};
    const QString name = QStringLiteral("kelo-e2e-a11y-%1").arg(made++);
    // The launcher answers where the accessibility bus is.
    QString address;
    {
        // A short-lived connection to the session bus under a derived name, used only for
        // GetAddress and dropped right after.
        QDBusConnection session =
            QDBusConnection::connectToBus(desktop.sessionBus(), name + QStringLiteral("-session"));
        const QVariant answer = firstAnswer(
            call(session, {QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus")},
                 QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        // An unanswered call gives an invalid QVariant, whose string is empty, which the check
        // below reports.
        address = answer.toString();
        QDBusConnection::disconnectFromBus(name + QStringLiteral("-session"));
    }
    if (address.isEmpty())
        return fail(QStringLiteral("the accessibility bus's launcher did not answer"));
    // The connection stays registered under `name` after this returns; the object keeps only the
    // name, and its destructor drops the connection.
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    if (!bus.isConnected())
        return fail(QStringLiteral("cannot connect to the accessibility bus: ") +
                    bus.lastError().message());
    return std::unique_ptr<AccessibleUi>(new AccessibleUi(name));
}

AccessibleUi::AccessibleUi(QString connectionName) : m_connection(std::move(connectionName)) {}

AccessibleUi::~AccessibleUi() {
    QDBusConnection::disconnectFromBus(m_connection);
}

std::vector<AccessibleControl> AccessibleUi::controls(const QString& windowTitle) {
    // Builds a handle to the connection that connect registered under this name.
    const QDBusConnection bus(m_connection);
    std::vector<AccessibleControl> out;
    // The registry lists the programs; each program lists its windows.
    const Ref registry{QStringLiteral("org.a11y.atspi.Registry"),
                       QStringLiteral("/org/a11y/atspi/accessible/root")};
    // Any program's window can match; the first one whose Name equals the title wins, and later
    // ones are not looked at.
    for (const Ref& app : children(bus, registry))
        for (const Ref& window : children(bus, app))
            if (nameOf(bus, window) == windowTitle) {
                // out is still empty here, because the function returns right after this window.
                collect(bus, window, out);
                // A control scrolled out of its window's view is not on screen,
                // whatever Qt says.
                const XRect area = read(bus, window).extents;
                for (AccessibleControl& c : out) {
                    const QPoint m = c.centre();
                    // The centre must lie in the half-open window area: for a window at (100, 100)
                    // sized 400 × 300, a centre at (250, 450) fails 450 < 400 and is marked
                    // hidden.
                    c.showing = c.showing && m.x() >= area.x && m.y() >= area.y &&
                                m.x() < area.x + area.width && m.y() < area.y + area.height;
                }
                return out;
            }
    // Empty when no window has that title yet, so callers can poll until it appears.
    return out;
}

// Walks the whole tree again on each call and returns the first showing match in the program's
// order.
std::optional<AccessibleControl> AccessibleUi::find(const QString& windowTitle, const QString& role,
                                                    const QString& name) {
    for (const AccessibleControl& c : controls(windowTitle))
        if (c.showing && c.role == role && c.name == name)
            return c;
    return std::nullopt;
}

} // namespace kelo::e2e
