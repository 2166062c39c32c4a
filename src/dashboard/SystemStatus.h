#pragma once

#include <QList>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace kelo::dashboard {

// One sample of the system's status. A plain value: the sampler's worker
// makes it and hands a copy to the main thread.
struct SystemStatus {
    Q_GADGET
    QML_VALUE_TYPE(systemStatus)
    Q_PROPERTY(double cpuPercent MEMBER cpuPercent)
    Q_PROPERTY(double cpuUser MEMBER cpuUser)
    Q_PROPERTY(double cpuSystem MEMBER cpuSystem)
    Q_PROPERTY(QList<double> cpuPerCore MEMBER cpuPerCore)
    Q_PROPERTY(double diskReadSpeed MEMBER diskReadSpeed)
    Q_PROPERTY(double diskWriteSpeed MEMBER diskWriteSpeed)
    Q_PROPERTY(double netDownSpeed MEMBER netDownSpeed)
    Q_PROPERTY(double netUpSpeed MEMBER netUpSpeed)
    Q_PROPERTY(qint64 batteryPercent MEMBER batteryPercent)
    Q_PROPERTY(bool isCharging MEMBER isCharging)
    Q_PROPERTY(bool hasBattery MEMBER hasBattery)
    Q_PROPERTY(qint64 batteryMinutesRemain MEMBER batteryMinutesRemain)

public:
    double cpuPercent = 0; // cpuUser + cpuSystem
    double cpuUser = 0;    // user and nice time, percent of all time in the interval
    double cpuSystem = 0;
    QList<double> cpuPerCore; // busy percent per online processor, by number
    std::uint64_t memApp = 0; // bytes
    std::uint64_t memWired = 0;
    std::uint64_t memCompressed = 0;
    std::uint64_t memCached = 0;
    std::uint64_t memFree = 0;
    std::uint64_t memTotal = 0;
    std::uint64_t swapUsed = 0;
    std::uint64_t swapTotal = 0;
    std::uint64_t diskUsed = 0; // total less free, root's reserve counted as free
    std::uint64_t diskTotal = 0;
    std::uint64_t diskAvailable = 0; // free to everyone but root
    double diskReadSpeed = 0;        // bytes per second
    double diskWriteSpeed = 0;
    double netDownSpeed = 0;
    double netUpSpeed = 0;
    qint64 batteryPercent = 0; // 0…100
    bool isCharging = false;
    bool hasBattery = false;
    qint64 batteryMinutesRemain = -1; // to full while charging, else to empty; -1: unknown

    friend bool operator==(const SystemStatus&, const SystemStatus&) = default;
};

} // namespace kelo::dashboard

Q_DECLARE_METATYPE(kelo::dashboard::SystemStatus)
