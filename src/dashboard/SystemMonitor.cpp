#include "dashboard/SystemMonitor.h"

#include "dashboard/ThreadSampleQueue.h"
#include "platform/Platform.h"

#include <QPointer>

namespace kelo::dashboard {

SystemMonitor::SystemMonitor(platform::Scheduler& scheduler, platform::SystemCounters& counters,
                             std::unique_ptr<SampleQueue> queue, QObject* parent)
    : QObject(parent), scheduler_(scheduler),
      fetcher_(std::make_shared<SystemStatusFetcher>(
          counters, [&scheduler] { return scheduler.now(); })),
      queue_(std::move(queue)) {}

SystemMonitor::~SystemMonitor() { shutdown(); }

SystemMonitor& SystemMonitor::shared() {
    auto& p = platform::Platform::current();
    static SystemMonitor instance(p.scheduler(), p.systemCounters(),
                                  std::make_unique<ThreadSampleQueue>());
    return instance;
}

void SystemMonitor::start() {
    if (timer_)
        return;
    ++session_;
    queue_->run([fetcher = fetcher_] { fetcher->resetBaselines(); });
    sample();
    secondSample_ = scheduler_.singleShot(kSecondSample, [this] {
        if (timer_)
            sample();
    });
    timer_ = scheduler_.repeating(kInterval, [this] { sample(); });
    emit runningChanged();
}

void SystemMonitor::stop() {
    if (!timer_)
        return;
    timer_.reset();
    secondSample_.reset();
    emit runningChanged();
}

void SystemMonitor::shutdown() {
    stop();
    if (queue_)
        queue_->stop();
}

void SystemMonitor::sample() {
    QPointer<SystemMonitor> self(this);
    platform::Scheduler* scheduler = &scheduler_;
    std::uint64_t session = session_;
    queue_->run([fetcher = fetcher_, scheduler, self, session] {
        SystemStatus status = fetcher->fetch();
        scheduler->post([self, status = std::move(status), session] {
            if (self)
                self->publish(status, session);
        });
    });
}

void SystemMonitor::publish(const SystemStatus& status, std::uint64_t session) {
    if (!timer_ || session != session_)
        return;
    status_ = status;
    emit statusChanged();
}

} // namespace kelo::dashboard
