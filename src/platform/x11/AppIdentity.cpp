#include "platform/x11/AppIdentity.h"

#include "platform/linux/ProcessExecutable.h"

#include <QFile>

namespace kelo::platform::x11 {

AppIdentityResolver::AppIdentityResolver(DesktopEntries& entries, Pid ownPid)
    : entries_(entries), ownPid_(ownPid) {}

QString AppIdentityResolver::processName(Pid pid) {
    if (pid <= 0)
        return {};
    QFile f(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(64)).trimmed();
}

AppIdentity AppIdentityResolver::resolve(const ClientFacts& f) const {
    AppIdentity id;
    // Our own panels are always "Kelo", whatever desktop entry is installed.
    if (f.pid && *f.pid == ownPid_) {
        id.bundleId = QStringLiteral("kelo");
        id.name = QStringLiteral("Kelo");
        return id;
    }
    id.entry = entries_.forWindow(f.gtkApplicationId, f.kdeDesktopFile, f.wmClass.instance,
                                  f.wmClass.className);
    // Last, the file the process runs, for a window whose class names
    // neither its entry nor its program.
    if (!id.entry && f.pid)
        id.entry = entries_.forExecutable(linux_proc::processExecutable(*f.pid));
    if (id.entry)
        id.bundleId = id.entry->id;
    else if (!f.wmClass.className.isEmpty())
        id.bundleId = f.wmClass.className;
    if (id.entry && !id.entry->name.isEmpty())
        id.name = id.entry->name;
    else if (!f.wmClass.className.isEmpty())
        id.name = f.wmClass.className;
    else if (f.pid)
        id.name = processName(*f.pid);
    if (id.bundleId.isEmpty())
        id.bundleId = id.name;
    return id;
}

} // namespace kelo::platform::x11
