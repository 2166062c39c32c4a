#pragma once

#include "dashboard/SystemStatus.h"

#include <QString>

#include <cstdint>

// The dashboard's texts. Every number is printed in the C locale, so the
// figures read the same whatever the user's language.
namespace kelo::dashboard {

// "5.0 GB" below 10 GiB, "16 GB" from there.
QString formatBytes(std::uint64_t bytes);
// "512 B/s", "12 KB/s", "1.5 MB/s", "1.0 GB/s".
QString formatRate(double bytesPerSecond);
// "1h 02m" below a day, "1d 1h 1m" from there.
QString uptimeText(double seconds);
// The host name up to its first dot; empty stays empty.
QString hostLine(const QString& hostName);

// "%.1f%%" and "%.0f" of a percent; a non-finite value prints as 0.
QString percentOneDecimal(double percent);
QString wholeNumber(double value);
// "~2h 5m left", "~59m left"; empty below one minute or when unknown.
QString batteryRemainingText(std::int64_t minutes);
QString batteryIcon(const SystemStatus& s);
// "Swap  512 MB / 2.0 GB".
QString swapLine(std::uint64_t used, std::uint64_t total);

// The memory and disk shares the rings and bars show; 0 for a total of 0.
// The disk's is used / (used + available), as df gives it.
double memoryUsedFraction(const SystemStatus& s);
double diskUsedFraction(const SystemStatus& s);

// The Storage tile's value: "17 GB / 252 GB".
QString storageText(const SystemStatus& s);
// One line of what a sample shows on the rings and the Storage tile, for the
// log: "CPU 7%, Memory 38%, Disk 18%, Storage 17 GB / 252 GB".
QString sampleSummary(const SystemStatus& s);

// A usage time rounded once to whole minutes, at least 1: "46m", "1h 00m", "2h 05m".
QString formatMinutes(double minutes);
// "%lld windows", for one window too.
QString windowCountText(qint64 count);
// The window gap's text for a stored gap: "Off" at 0, else whole points, "8 pt".
QString windowGapText(double storedGap);

} // namespace kelo::dashboard
