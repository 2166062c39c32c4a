/*
 * Implements the QML singleton's methods mostly by forwarding to the free functions of
 * DashboardFormat and WidgetMath; what it adds is turning QML's doubles into byte counts and
 * picking memory figures by an index.
 */
#include "dashboard/DashboardFormatter.h"

#include "dashboard/DashboardFormat.h"
#include "dashboard/WidgetMath.h"

#include <cmath>

namespace kelo::dashboard {

namespace {
// The kind index shared with QML: 0 app, 1 wired, 2 compressed, 3 cached; any other kind gives 0
// bytes.
std::uint64_t memoryKind(const SystemStatus& s, int kind) {
    switch (kind) {
    case 0:
        return s.memApp;
    case 1:
        return s.memWired;
    case 2:
        return s.memCompressed;
    case 3:
        return s.memCached;
    default:
        return 0;
    }
}
std::uint64_t byteCount(double v) {
    // QML numbers arrive as doubles: NaN, infinities and values at or below 0 become 0, and any
    // fraction is cut off before formatBytes.
    return std::isfinite(v) && v > 0 ? std::uint64_t(v) : 0;
}
} // namespace

QString DashboardFormatter::bytes(double b) const {
    return formatBytes(byteCount(b));
}
QString DashboardFormatter::rate(double r) const {
    return formatRate(r);
}
QString DashboardFormatter::percentOneDecimal(double p) const {
    return dashboard::percentOneDecimal(p);
}
QString DashboardFormatter::wholeNumber(double v) const {
    return dashboard::wholeNumber(v);
}

double DashboardFormatter::memoryUsedFraction(const SystemStatus& s) const {
    return dashboard::memoryUsedFraction(s);
}
double DashboardFormatter::diskUsedFraction(const SystemStatus& s) const {
    return dashboard::diskUsedFraction(s);
}

QString DashboardFormatter::memoryText(const SystemStatus& s) const {
    // The used figure sums the same three kinds that memoryUsedFraction sums, so the text and the
    // ring agree; cached memory is in neither.
    return formatBytes(s.memApp + s.memWired + s.memCompressed) + QStringLiteral(" / ") +
           formatBytes(s.memTotal);
}

QString DashboardFormatter::storageText(const SystemStatus& s) const {
    return dashboard::storageText(s);
}

QString DashboardFormatter::memoryLegend(const SystemStatus& s, int kind) const {
    static const char* const names[] = {"App ", "Wired ", "Comp "};
    // Only kinds 0 to 2 have a legend; kind 3, which memorySegment accepts, and out-of-range kinds
    // give an empty string.
    if (kind < 0 || kind > 2)
        return {};
    return QString::fromLatin1(names[kind]) + formatBytes(memoryKind(s, kind));
}

double DashboardFormatter::memorySegment(const SystemStatus& s, int kind, double width) const {
    // The bar segment for one kind, from its bytes against memTotal, sized by
    // widgets::memorySegmentWidth.
    return widgets::memorySegmentWidth(width, double(memoryKind(s, kind)), double(s.memTotal));
}

QString DashboardFormatter::swapLine(const SystemStatus& s) const {
    return dashboard::swapLine(s.swapUsed, s.swapTotal);
}
bool DashboardFormatter::hasSwap(const SystemStatus& s) const {
    return s.swapTotal != 0;
}

QString DashboardFormatter::batteryIcon(const SystemStatus& s) const {
    return dashboard::batteryIcon(s);
}
QString DashboardFormatter::batteryValue(const SystemStatus& s) const {
    // batteryPercent prints through QString::number with a literal percent sign, so 80 gives
    // "80%".
    return QString::number(s.batteryPercent) + QLatin1Char('%');
}
QString DashboardFormatter::batteryRemaining(const SystemStatus& s) const {
    return batteryRemainingText(s.batteryMinutesRemain);
}

double DashboardFormatter::progress(double value) const {
    return widgets::clampedProgress(value);
}
double DashboardFormatter::accentBarWidth(double width, double progress) const {
    return widgets::accentBarWidth(width, progress);
}
double DashboardFormatter::coreBarHeight(double height, double usage) const {
    return widgets::coreBarHeight(height, usage);
}

} // namespace kelo::dashboard

namespace kelo::dashboard {

QString DashboardFormatter::windowCount(int count) const {
    // The int widens to qint64 for windowCountText.
    return windowCountText(count);
}

} // namespace kelo::dashboard
