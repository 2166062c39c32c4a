/*
 * Exposes the dashboard's formatting and widget arithmetic to QML as the singleton named
 * Dashboard; each invokable is a const call on an object with no state of its own, so views may
 * call it from any binding.
 */
#pragma once

#include "dashboard/SystemStatus.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kelo::dashboard {

// The dashboard's texts and widget sizes, for its QML views: the views print
// nothing themselves, so every number goes through the C-locale formatters.
class DashboardFormatter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Dashboard)
    QML_SINGLETON
public:
    using QObject::QObject;

    // bytes takes a double because QML numbers are doubles; negative and non-finite values print
    // as "0.0 GB".
    Q_INVOKABLE QString bytes(double bytes) const;
    Q_INVOKABLE QString rate(double bytesPerSecond) const;
    Q_INVOKABLE QString percentOneDecimal(double percent) const;
    Q_INVOKABLE QString wholeNumber(double value) const;

    Q_INVOKABLE double memoryUsedFraction(const kelo::dashboard::SystemStatus& s) const;
    Q_INVOKABLE double diskUsedFraction(const kelo::dashboard::SystemStatus& s) const;
    Q_INVOKABLE QString memoryText(const kelo::dashboard::SystemStatus& s) const;
    Q_INVOKABLE QString storageText(const kelo::dashboard::SystemStatus& s) const;
    // kind is 0 app, 1 wired, 2 compressed for the legend; memorySegment also takes 3 for cached.
    Q_INVOKABLE QString memoryLegend(const kelo::dashboard::SystemStatus& s, int kind) const;
    Q_INVOKABLE double memorySegment(const kelo::dashboard::SystemStatus& s, int kind,
                                     double width) const;
    Q_INVOKABLE QString swapLine(const kelo::dashboard::SystemStatus& s) const;
    Q_INVOKABLE bool hasSwap(const kelo::dashboard::SystemStatus& s) const;
    Q_INVOKABLE QString batteryIcon(const kelo::dashboard::SystemStatus& s) const;
    Q_INVOKABLE QString batteryValue(const kelo::dashboard::SystemStatus& s) const;
    Q_INVOKABLE QString batteryRemaining(const kelo::dashboard::SystemStatus& s) const;

    Q_INVOKABLE QString windowCount(int count) const;

    // These three size bars through WidgetMath's clampedProgress, accentBarWidth and
    // coreBarHeight.
    Q_INVOKABLE double progress(double value) const;
    Q_INVOKABLE double accentBarWidth(double width, double progress) const;
    Q_INVOKABLE double coreBarHeight(double height, double usage) const;
};

} // namespace kelo::dashboard
