/*
 * Installs the fake platform as the current platform and its settings as the shared settings while
 * it lives, and hands out input monitors that it tracks until they are destroyed.
 */
#include "FakePlatform.h"

namespace kelo::test {

FakePlatform::FakePlatform() {
    // Key injection accepts a paste only when its window matches the fake window system's active
    // window.
    keys.activeWindow = [this] { return windowSystem.activeWindow(); };
    platform::Platform::setCurrent(this);
    Settings::setShared(&settings);
}

FakePlatform::~FakePlatform() {
    // The current platform is cleared only while it still points at this object.
    if (platform::Platform::hasCurrent() && &platform::Platform::current() == this)
        platform::Platform::setCurrent(nullptr);
    Settings::setShared(nullptr);
}

std::unique_ptr<platform::InputMonitor> FakePlatform::createInputMonitor() {
    auto m = std::make_unique<FakeInputMonitor>();
    m->available = inputAvailable;
    inputMonitors.push_back(m.get());
    // Through `settings`, so a monitor that outlives this platform forgets it.
    QObject::connect(m.get(), &QObject::destroyed, &settings,
                     [this, raw = m.get()] { std::erase(inputMonitors, raw); });
    return m;
}

} // namespace kelo::test
