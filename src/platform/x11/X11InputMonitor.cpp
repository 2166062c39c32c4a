#include "platform/x11/X11InputMonitor.h"

namespace kelo::platform {

struct X11InputMonitor::Impl {
    bool running = false;
};

X11InputMonitor::X11InputMonitor(QObject* parent) : InputMonitor(parent), d(new Impl) {}

X11InputMonitor::~X11InputMonitor() { stop(); }

bool X11InputMonitor::start(int kinds) {
    (void)kinds;
    return false;
}

void X11InputMonitor::stop() { d->running = false; }

bool X11InputMonitor::isRunning() const { return d->running; }

} // namespace kelo::platform
