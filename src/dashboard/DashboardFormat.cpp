/*
 * Builds the dashboard's strings and shares from raw figures, using 1024-based units under the
 * names GB, MB and KB and turning every non-finite input to 0 first; DashboardFormatter passes QML
 * calls through to these functions.
 */
#include "dashboard/DashboardFormat.h"

#include "windows/WindowResizeService.h"

#include <algorithm>
#include <cmath>

namespace kelo::dashboard {

namespace {
constexpr double kGiB = 1073741824.0;
constexpr double kMiB = 1048576.0;
constexpr double kKiB = 1024.0;

double finiteOrZero(double v) {
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

// QString::asprintf formats with the C locale, unlike std::snprintf, which
// follows LC_NUMERIC as the application set it from the environment.
QString formatBytes(std::uint64_t bytes) {
    // 5 GiB prints "5.0 GB"; 16 GiB prints "16 GB".
    double v = double(bytes) / kGiB;
    return v < 10 ? QString::asprintf("%.1f GB", v) : QString::asprintf("%.0f GB", v);
}

QString formatRate(double r) {
    r = finiteOrZero(r);
    // Example: 1572864 B/s is at least kMiB, so it prints "1.5 MB/s".
    if (r >= kGiB)
        return QString::asprintf("%.1f GB/s", r / kGiB);
    if (r >= kMiB)
        return QString::asprintf("%.1f MB/s", r / kMiB);
    if (r >= kKiB)
        return QString::asprintf("%.0f KB/s", r / kKiB);
    return QString::asprintf("%.0f B/s", r);
}

QString uptimeText(double seconds) {
    seconds = finiteOrZero(seconds);
    // Negative seconds count as 0 and the cast drops the fraction; 3725 s gives "1h 02m", 90061 s
    // gives "1d 1h 1m".
    auto s = seconds > 0 ? std::int64_t(seconds) : 0;
    if (s < 86400)
        return QString::asprintf("%dh %02dm", int(s / 3600), int((s % 3600) / 60));
    return QString::asprintf("%lldd %lldh %lldm", (long long)(s / 86400),
                             (long long)((s % 86400) / 3600), (long long)((s % 3600) / 60));
}

QString hostLine(const QString& hostName) {
    // Section 0 of "box.local" is "box"; a name without a dot comes back whole.
    return hostName.section(QLatin1Char('.'), 0, 0);
}

QString percentOneDecimal(double percent) {
    return QString::asprintf("%.1f%%", finiteOrZero(percent));
}

QString wholeNumber(double value) {
    return QString::asprintf("%.0f", finiteOrZero(value));
}

QString batteryRemainingText(std::int64_t m) {
    // Zero or negative minutes give an empty string; 125 gives "~2h 5m left".
    if (m < 1)
        return {};
    if (m >= 60)
        return QString::asprintf("~%lldh %lldm left", (long long)(m / 60), (long long)(m % 60));
    return QString::asprintf("~%lldm left", (long long)m);
}

QString batteryIcon(const SystemStatus& s) {
    if (s.isCharging)
        return QStringLiteral("bolt.fill");
    // Below 20 percent while not charging shows the low icon.
    return s.batteryPercent >= 20 ? QStringLiteral("battery.75") : QStringLiteral("battery.25");
}

QString swapLine(std::uint64_t used, std::uint64_t total) {
    return QString::asprintf("Swap  %.0f MB / ", double(used) / kMiB) + formatBytes(total);
}

double memoryUsedFraction(const SystemStatus& s) {
    if (s.memTotal == 0)
        return 0;
    // Cached memory is not counted as used.
    return double(s.memApp + s.memWired + s.memCompressed) / double(s.memTotal);
}

// The share df prints: of the space a user could fill, how much is taken.
// The reserve for root is in neither part.
double diskUsedFraction(const SystemStatus& s) {
    const std::uint64_t usable = s.diskUsed + s.diskAvailable;
    // Example: 17 GB used and 235 GB available gives 17 / 252, about 0.067, whatever the root
    // reserve adds to diskTotal.
    if (s.diskTotal == 0 || usable == 0)
        return 0;
    return double(s.diskUsed) / double(usable);
}

QString storageText(const SystemStatus& s) {
    return formatBytes(s.diskUsed) + QStringLiteral(" / ") + formatBytes(s.diskTotal);
}

QString sampleSummary(const SystemStatus& s) {
    return QStringLiteral("CPU %1%, Memory %2%, Disk %3%, Storage %4")
        .arg(wholeNumber(s.cpuPercent), wholeNumber(memoryUsedFraction(s) * 100),
             wholeNumber(diskUsedFraction(s) * 100), storageText(s));
}

// Rounding the hours and the leftover minutes apart would print 119.7 as
// "1h 60m"; one rounding of the whole keeps the two parts consistent.
QString formatMinutes(double minutes) {
    const double m = std::max(finiteOrZero(minutes), 1.0);
    // The min keeps llround within int64 range for huge inputs; 0.2 is raised to 1 and prints
    // "1m", and 119.7 rounds to 120 and prints "2h 00m".
    const auto r = std::int64_t(std::llround(std::min(m, 1e15)));
    if (r < 60)
        return QString::asprintf("%lldm", (long long)r);
    return QString::asprintf("%lldh %02lldm", (long long)(r / 60), (long long)(r % 60));
}

QString windowCountText(qint64 count) {
    return QString::asprintf("%lld windows", (long long)count);
}

QString windowGapText(double storedGap) {
    // int() drops any fraction of the clamped gap.
    const double g = windows::WindowResizeService::clampGap(storedGap);
    if (g == 0)
        return QStringLiteral("Off");
    return QString::asprintf("%d pt", int(g));
}

} // namespace kelo::dashboard
