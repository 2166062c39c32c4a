/*
 * Polling helpers for end-to-end tests. Each wait step runs pending Qt events for up to 10 ms and
 * then sleeps 5 ms. All durations are stretched by a factor read once from the environment.
 */
#include "Wait.h"

#include <QCoreApplication>

#include <algorithm>
#include <thread>

namespace kelo::e2e {

namespace {

void pumpOnce() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

int timeScale() {
    // Read once and cached. An unset or non-numeric variable reads as 0 and becomes 1.
    static const int scale = std::max(1, qEnvironmentVariableIntValue("KELO_E2E_TIME_SCALE"));
    return scale;
}

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout * timeScale();
    for (;;) {
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return pred();
        pumpOnce();
    }
}

void pumpFor(std::chrono::milliseconds duration) {
    // A slower build needs the longer window too: what would happen late there must
    // still fall inside it.
    auto deadline = std::chrono::steady_clock::now() + duration * timeScale();
    while (std::chrono::steady_clock::now() < deadline)
        pumpOnce();
}

void ensureCoreApplication() {
    if (QCoreApplication::instance())
        return;
    // Static, because QCoreApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "kelo-e2e";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

} // namespace kelo::e2e
