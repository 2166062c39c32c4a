#include "platform/x11/X11Platform.h"

#if __has_include("platform/x11/X11InputMonitor.h")
#include "platform/x11/X11InputMonitor.h"
#define KELO_HAVE_INPUT_MONITOR 1
#endif

#include <unistd.h>

namespace kelo::platform::x11 {

namespace {
// Until the desktop can be watched: start() refuses, so owners retry later.
class UnavailableInputMonitor final : public InputMonitor {
public:
    bool start(int) override { return false; }
    void stop() override {}
    bool isRunning() const override { return false; }
};
} // namespace

X11Platform::X11Platform(std::unique_ptr<XcbConnection> conn, const QString& settingsPath)
    : conn_(std::move(conn)), identity_(entries_, Pid(::getpid())), settings_(settingsPath) {
    windows_ = std::make_unique<X11WindowSystem>(*conn_, identity_);
    screens_ = std::make_unique<X11Screens>(*conn_, *windows_);
    applications_ = std::make_unique<X11Applications>(*windows_, identity_);
    permissions_ = std::make_unique<X11Permissions>(*conn_);
}

X11Platform::~X11Platform() {
    if (Platform::hasCurrent() && &Platform::current() == this)
        Platform::setCurrent(nullptr);
}

std::unique_ptr<InputMonitor> X11Platform::createInputMonitor() {
#ifdef KELO_HAVE_INPUT_MONITOR
    return std::make_unique<X11InputMonitor>();
#else
    return std::make_unique<UnavailableInputMonitor>();
#endif
}

} // namespace kelo::platform::x11
