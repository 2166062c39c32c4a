/*
 * Runs the dashboard's live sampling on the main thread while a separate sample queue does the
 * counter reads. start opens a new session, arms the repeating timer and the early one-shot,
 * queues a baseline reset and takes a sample at once. Each sample runs the fetcher on the queue
 * and hands the result back through the queue's deliver step. publish then keeps the result only
 * if the monitor still exists, is running and is still in the session the sample was queued in.
 * The shared instance is a file-level pointer that setShared sets and the destructor clears.
 */
#include "dashboard/SystemMonitor.h"

#include "dashboard/DashboardFormat.h"
#include "dashboard/DashboardLog.h"
#include "dashboard/DashboardLogText.h"
#include "dashboard/ThreadSampleQueue.h"
#include "platform/Platform.h"

#include <QPointer>

namespace kelo::dashboard {

namespace {
SystemMonitor* sharedMonitor = nullptr;
}

// The fetcher reads time through the scheduler, so its rates are measured on the same clock that
// drives the timers.
SystemMonitor::SystemMonitor(platform::Scheduler& scheduler, platform::SystemCounters& counters,
                             std::unique_ptr<SampleQueue> queue, QObject* parent)
    : QObject(parent), scheduler_(scheduler),
      fetcher_(std::make_shared<SystemStatusFetcher>(counters,
                                                     [&scheduler] { return scheduler.now(); })),
      queue_(std::move(queue)) {}

SystemMonitor::~SystemMonitor() {
    // Timers and queue stop before the members go, so no sample or delivery is started against a
    // half-destroyed monitor.
    shutdown();
    if (sharedMonitor == this)
        sharedMonitor = nullptr;
}

SystemMonitor& SystemMonitor::shared() {
    Q_ASSERT_X(sharedMonitor, "SystemMonitor::shared", "the delegate makes it at launch");
    return *sharedMonitor;
}

void SystemMonitor::setShared(SystemMonitor* monitor) {
    sharedMonitor = monitor;
}

std::unique_ptr<SystemMonitor> SystemMonitor::make(platform::Platform& platform) {
    return std::make_unique<SystemMonitor>(platform.scheduler(), platform.systemCounters(),
                                           std::make_unique<ThreadSampleQueue>());
}

void SystemMonitor::start() {
    if (timer_)
        return;
    // Readings queued in an earlier run keep the old number and publish drops them. For example,
    // start (session 1), a sample is queued, stop, then start (session 2): the session 1 reading
    // arrives while the timer runs again, but it is dropped.
    ++session_;
    // Running before the first reading is queued, so its result is taken
    // however soon it arrives.
    timer_ = scheduler_.repeating(kInterval, [this] { sample(); });
    secondSample_ = scheduler_.singleShot(kSecondSample, [this] {
        if (timer_)
            sample();
    });
    // Queued ahead of the first sample, so on a first-in-first-out queue the first rates after a
    // restart are measured from fresh readings, not from the previous run.
    queue_->run([fetcher = fetcher_] { fetcher->resetBaselines(); });
    sample();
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
    // If the monitor is destroyed before the delivery runs, the guard turns null and the result is
    // dropped.
    QPointer<SystemMonitor> self(this);
    SampleQueue* queue = queue_.get();
    std::uint64_t session = session_;
    // Each job holds its own reference to the fetcher and only copies of the queue pointer and
    // session, so the job never touches the monitor on the worker thread.
    queue_->run([fetcher = fetcher_, queue, self, session] {
        SystemStatus status = fetcher->fetch();
        queue->deliver([self, status = std::move(status), session] {
            if (self)
                self->publish(status, session);
        });
    });
}

void SystemMonitor::publish(const SystemStatus& status, std::uint64_t session) {
    // Drops results that arrive after stop or that belong to an earlier session.
    if (!timer_ || session != session_)
        return;
    status_ = status;
    qCDebug(lcDashboard).noquote() << logtext::kSample << sampleSummary(status_);
    emit statusChanged();
}

} // namespace kelo::dashboard
