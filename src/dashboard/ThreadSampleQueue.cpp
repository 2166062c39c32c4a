/*
 * Runs queued jobs in order on one worker thread, which is created by the first run call. run
 * appends under the mutex and wakes the worker. loop takes one job at a time and runs it outside
 * the lock, so more jobs can be queued while one runs. stop drops pending jobs and waits for a
 * running one to finish, and after stop every run call is ignored.
 */
#include "dashboard/ThreadSampleQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelo::dashboard {

ThreadSampleQueue::~ThreadSampleQueue() {
    stop();
}

void ThreadSampleQueue::run(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    items_.push_back(std::move(work));
    // The thread starts under the lock, so two racing first calls cannot both create it.
    if (!worker_.joinable())
        worker_ = std::thread([this] { loop(); });
    wake_.notify_one();
}

void ThreadSampleQueue::deliver(std::function<void()> onMain) {
    // Queued to the application object, which lives on the main thread.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(onMain), Qt::QueuedConnection);
}

void ThreadSampleQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        items_.clear();
    }
    wake_.notify_one();
    // A job that calls stop runs on the worker itself, and a thread cannot join itself.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
}

void ThreadSampleQueue::loop() {
    pthread_setname_np(pthread_self(), "kelo-sampler");
    // Reading counters is background work: it yields to the user's programs.
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
            // Checked before taking a job, so nothing new starts once stop has been requested.
            if (stopping_)
                return;
            work = std::move(items_.front());
            items_.pop_front();
        }
        work();
    }
}

} // namespace kelo::dashboard
