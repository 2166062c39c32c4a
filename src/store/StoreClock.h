#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

namespace kelo::store {

// The wall clock the store reads: new objects' dates, the start of today and the
// prune boundary. Injected so that tests can set the day and cross a DST change.
using WallClock = std::function<QDateTime()>;

// Now from the current platform's scheduler, or the system clock when no platform
// was set (tools, benchmarks).
QDateTime storeNow();
WallClock platformClock();

QDateTime fromTimePoint(std::chrono::system_clock::time_point point);

// Dates are stored as whole milliseconds since the Unix epoch (UTC), so equal
// instants compare equal in SQL.
qint64 toStored(const QDateTime& time);
QDateTime fromStored(qint64 millis);

// The first moment of the local calendar day that contains `now` (local midnight,
// or the first valid time when a DST change skips midnight).
QDateTime startOfDay(const QDateTime& now);

// Usage events strictly older than this are pruned: 14 days of elapsed time, not
// of calendar days.
constexpr qint64 kUsageRetentionSeconds = 1'209'600;
QDateTime pruneCutoff(const QDateTime& now);

} // namespace kelo::store
