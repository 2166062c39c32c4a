/*
 * Resolves a process's /proc exe link; pids of zero or below give an empty string.
 */
#include "platform/linux/ProcessExecutable.h"

#include <QFile>

namespace kelo::platform::linux_proc {

QString processExecutable(Pid pid) {
    if (pid <= 0)
        return {};
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

} // namespace kelo::platform::linux_proc
