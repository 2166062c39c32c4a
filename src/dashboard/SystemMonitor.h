#pragma once

#include "dashboard/SampleQueue.h"
#include "dashboard/SystemStatus.h"
#include "dashboard/SystemStatusFetcher.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/SystemCounters.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kelo::dashboard {

// The live system status while the dashboard is open: a sample at once,
// another 0.6 s later, then one every 2 s. The counters are read on the sample
// queue and each finished sample is published on the main thread. Nothing is
// read while it is stopped. Main thread only.
class SystemMonitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the one sampler")
    Q_PROPERTY(kelo::dashboard::SystemStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
public:
    static constexpr platform::Millis kSecondSample{600};
    static constexpr platform::Millis kInterval{2000};

    SystemMonitor(platform::Scheduler& scheduler, platform::SystemCounters& counters,
                  std::unique_ptr<SampleQueue> queue, QObject* parent = nullptr);
    ~SystemMonitor() override;

    // The program's one instance, which the delegate makes at launch.
    static SystemMonitor& shared();
    static void setShared(SystemMonitor* monitor);
    // Sampling `platform`'s counters on a worker thread of its own.
    static std::unique_ptr<SystemMonitor> make(platform::Platform& platform);

    // Starts sampling unless it already runs.
    void start();
    // Stops sampling; a reading still on its way is dropped when it arrives.
    void stop();
    // Stops for good and ends the worker (at quit).
    void shutdown();

    const SystemStatus& status() const { return status_; }
    bool isRunning() const { return timer_ != nullptr; }

signals:
    // On every published sample, also when it equals the previous one.
    void statusChanged();
    void runningChanged();

private:
    void sample();
    void publish(const SystemStatus& status, std::uint64_t session);

    platform::Scheduler& scheduler_;
    std::shared_ptr<SystemStatusFetcher> fetcher_;
    std::unique_ptr<SampleQueue> queue_;
    std::unique_ptr<platform::Timer> timer_;
    std::unique_ptr<platform::Timer> secondSample_;
    SystemStatus status_;
    // Counts the openings, so a reading taken for an earlier one never shows.
    std::uint64_t session_ = 0;
};

} // namespace kelo::dashboard
