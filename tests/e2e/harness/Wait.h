#pragma once

#include <chrono>
#include <functional>

namespace kelo::e2e {

using namespace std::chrono_literals;

// Polls `pred` until it holds or `timeout` passes, running the Qt event loop in
// between (when a QCoreApplication exists) so that in-process listeners see their
// events. Answers the last value of `pred`. The only way e2e tests wait.
// Timeouts are multiplied by timeScale().
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 5s);

// $KELO_E2E_TIME_SCALE, at least 1: how much longer every wait may take, for builds
// that run slower (the sanitizer build sets 3).
int timeScale();

// Keeps the event loop running for `duration` regardless: for proving that nothing
// happens (no event arrives) within a window of time. The duration is multiplied by
// timeScale(), as waitUntil's timeouts are.
void pumpFor(std::chrono::milliseconds duration);

// Makes a QCoreApplication when none exists (in-process tests of X11 code need one for
// socket notifiers). Lives until the test program ends.
void ensureCoreApplication();

} // namespace kelo::e2e
