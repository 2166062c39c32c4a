#include "platform/linux/ProcessStartTime.h"

#include <QFile>
#include <QList>

namespace kelo::platform::linux_proc {

std::optional<std::uint64_t> parseStartTime(const QByteArray& stat) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After the name: field 3 (state) onwards; the start time is field 22.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    constexpr int kIndex = 22 - 3;
    if (fields.size() <= kIndex)
        return std::nullopt;
    // A zombie (Z) or a dead process (X) keeps its stat file until it is reaped,
    // but runs no more.
    if (fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    bool ok = false;
    const qulonglong value = fields[kIndex].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::uint64_t(value);
}

std::optional<std::uint64_t> processStartTime(Pid pid) {
    if (pid <= 0)
        return std::nullopt;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseStartTime(f.read(4096));
}

} // namespace kelo::platform::linux_proc
