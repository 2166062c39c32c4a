#pragma once

#include "platform/Applications.h"
#include "platform/AudioOutput.h"
#include "platform/Autostart.h"
#include "platform/Backlight.h"
#include "platform/Clipboard.h"
#include "platform/Haptics.h"
#include "platform/HostInfo.h"
#include "platform/InputMonitor.h"
#include "platform/KeyGrabs.h"
#include "platform/KeyInjection.h"
#include "platform/KeyboardLayout.h"
#include "platform/KeyboardLock.h"
#include "platform/Permissions.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/SettingsBackend.h"
#include "platform/SystemCounters.h"
#include "platform/TrayHost.h"
#include "platform/WindowCapture.h"
#include "platform/WindowSystem.h"

#include <memory>

namespace kelo::platform {

// Everything the program's logic may ask of the desktop. One factory builds the
// real one at start (makeLinuxPlatform); tests build the fakes.
class Platform {
public:
    virtual ~Platform() = default;

    virtual WindowSystem& windows() = 0;
    virtual Screens& screens() = 0;
    virtual Applications& applications() = 0;
    virtual Permissions& permissions() = 0;
    virtual Scheduler& scheduler() = 0;
    virtual SettingsBackend& settingsBackend() = 0;
    virtual Haptics& haptics() = 0;
    virtual Clipboard& clipboard() = 0;
    virtual KeyInjection& keyInjection() = 0;
    // What the keyboard's layout gives each key position, for key texts.
    virtual KeyboardLayout& keyboardLayout() = 0;
    // The one keyboard lock of cleaning mode.
    virtual KeyboardLock& keyboardLock() = 0;
    virtual KeyGrabs& keyGrabs() = 0;
    virtual TrayHost& trayHost() = 0;
    virtual WindowCapture& windowCapture() = 0;
    // Launch at login.
    virtual Autostart& autostart() = 0;
    // A fresh listen-only input monitor for one owner.
    virtual std::unique_ptr<InputMonitor> createInputMonitor() = 0;
    // The dashboard's sources: system counters, the machine, sound and backlight.
    virtual SystemCounters& systemCounters() = 0;
    virtual HostInfo& hostInfo() = 0;
    virtual AudioOutput& audioOutput() = 0;
    virtual Backlight& backlight() = 0;

    // The platform the program was started with; services' shared() use it.
    static Platform& current();
    static void setCurrent(Platform* platform);
    static bool hasCurrent();
};

} // namespace kelo::platform
