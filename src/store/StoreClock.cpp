/*
 * Converts between QDateTime, std::chrono time points and the stored millisecond integers, and
 * supplies the store's clock, taken from the platform scheduler whenever one is set.
 */
#include "store/StoreClock.h"

#include "platform/Platform.h"

namespace kelo::store {

QDateTime fromTimePoint(std::chrono::system_clock::time_point point) {
    using namespace std::chrono;
    // Truncates to whole milliseconds, the precision toStored keeps anyway.
    return QDateTime::fromMSecsSinceEpoch(
        duration_cast<milliseconds>(point.time_since_epoch()).count(), Qt::UTC);
}

QDateTime storeNow() {
    if (platform::Platform::hasCurrent())
        return fromTimePoint(platform::Platform::current().scheduler().wallNow());
    return QDateTime::currentDateTimeUtc();
}

WallClock platformClock() {
    return &storeNow;
}

qint64 toStored(const QDateTime& time) {
    return time.toMSecsSinceEpoch();
}

QDateTime fromStored(qint64 millis) {
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
}

QDateTime startOfDay(const QDateTime& now) {
    // The date is taken in local time so the day is the local calendar day, then the result goes
    // back to UTC.
    return now.toLocalTime().date().startOfDay(Qt::LocalTime).toUTC();
}

QDateTime pruneCutoff(const QDateTime& now) {
    // addSecs counts elapsed seconds: 1,209,600 is 14 × 86,400, so a DST change inside the window
    // shifts the local clock time of the cutoff, not its distance from now.
    return now.addSecs(-kUsageRetentionSeconds).toUTC();
}

} // namespace kelo::store
