#pragma once

#include "FakeClipboard.h"
#include "FakeDashboardSources.h"
#include "FakeDesktop.h"
#include "FakeKeyboardLock.h"
#include "FakeScheduler.h"
#include "FakeWindowCapture.h"
#include "FakeWindowSystem.h"

#include "platform/Platform.h"
#include "platform/Settings.h"

#include <memory>
#include <vector>

namespace kelo::test {

// A whole fake desktop, installed as the current platform (and its Settings as
// the shared settings) for the lifetime of the object.
class FakePlatform final : public platform::Platform {
public:
    FakePlatform();
    ~FakePlatform() override;

    FakeWindowSystem windowSystem;
    FakeScreens screenList;
    FakeApplications apps;
    FakePermissions perms;
    FakeScheduler clock;
    MemorySettingsBackend settingsStore;
    FakeHaptics haptic;
    FakeClipboard clipboardFake;
    FakeKeyInjection keys;
    // No groups: keys keep their US names until a test plays a layout.
    platform::KeyboardLayoutTable layout;
    FakeKeyboardLock keyLock;
    FakeKeyGrabs grabs;
    FakeTrayHost tray;
    FakeWindowCapture capture;
    FakeAutostart login;
    Settings settings{settingsStore};
    // Every input monitor handed out, in order; the test plays events into them.
    std::vector<FakeInputMonitor*> inputMonitors;
    bool inputAvailable = true;
    FakeSystemCounters counters;
    FakeHostInfo host;
    FakeAudioOutput audio;
    FakeBacklight backlightDevice;

    platform::WindowSystem& windows() override { return windowSystem; }
    platform::Screens& screens() override { return screenList; }
    platform::Applications& applications() override { return apps; }
    platform::Permissions& permissions() override { return perms; }
    platform::Scheduler& scheduler() override { return clock; }
    platform::SettingsBackend& settingsBackend() override { return settingsStore; }
    platform::Haptics& haptics() override { return haptic; }
    platform::Clipboard& clipboard() override { return clipboardFake; }
    platform::KeyInjection& keyInjection() override { return keys; }
    platform::KeyboardLayout& keyboardLayout() override { return layout; }
    platform::KeyboardLock& keyboardLock() override { return keyLock; }
    platform::KeyGrabs& keyGrabs() override { return grabs; }
    platform::TrayHost& trayHost() override { return tray; }
    platform::WindowCapture& windowCapture() override { return capture; }
    platform::Autostart& autostart() override { return login; }
    std::unique_ptr<platform::InputMonitor> createInputMonitor() override;
    platform::SystemCounters& systemCounters() override { return counters; }
    platform::HostInfo& hostInfo() override { return host; }
    platform::AudioOutput& audioOutput() override { return audio; }
    platform::Backlight& backlight() override { return backlightDevice; }
};

} // namespace kelo::test
