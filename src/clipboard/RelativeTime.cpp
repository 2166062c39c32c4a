/*
 * Picks the largest unit that fits: seconds become whole minutes, hours, days, then weeks
 * (days/7), months (days/30) and years (days/365), each truncated, with a count of 1 given its
 * named form by ago.
 */
#include "clipboard/RelativeTime.h"

namespace kelo::clipboard {

namespace {

QString ago(qint64 n, const char* unit, const char* named) {
    if (n == 1)
        return QString::fromLatin1(named);
    return QStringLiteral("%1 %2s ago").arg(n).arg(QLatin1String(unit));
}

} // namespace

QString relativeTime(const QDateTime& then, const QDateTime& now) {
    const qint64 seconds = then.secsTo(now);
    // A then later than now also reads "now".
    if (seconds < 60)
        return QStringLiteral("now");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return ago(minutes, "minute", "1 minute ago");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return ago(hours, "hour", "1 hour ago");
    const qint64 days = hours / 24;
    if (days < 7)
        return ago(days, "day", "yesterday");
    if (days < 30)
        return ago(days / 7, "week", "last week");
    // 45 days gives 1 month and so "last month"; 29 days still reads "4 weeks ago".
    if (days < 365)
        return ago(days / 30, "month", "last month");
    return ago(days / 365, "year", "last year");
}

} // namespace kelo::clipboard
