/*
 * Declares the X11 platform: each accessor returns a reference to a member that is held either by
 * value or through a unique_ptr. The pointer-held services are filled in by the constructor body
 * because they need conn_ and one another; after construction every one of them except clipboard_
 * is non-null. Members are constructed in declaration order and destroyed in reverse order. That
 * ordering lets each service that holds a reference to another member be declared after it, so the
 * service is destroyed before the member it refers to.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/IniSettingsBackend.h"
#include "platform/linux/LinuxHostInfo.h"
#include "platform/linux/ProcSystemCounters.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SysfsBacklight.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/x11/AppIdentity.h"
#include "platform/x11/NoopHaptics.h"
#include "platform/x11/X11Applications.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11KeyGrabs.h"
#include "platform/x11/X11KeyInjection.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11KeyboardLock.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11TrayHost.h"
#include "platform/x11/X11WindowCapture.h"
#include "platform/x11/X11WindowSystem.h"
#include "platform/x11/XcbConnection.h"

#include <memory>

namespace kelo::platform::x11 {

// The real desktop: everything on one private X connection, plus the Qt clock
// and the INI settings.
class X11Platform final : public Platform {
public:
    // settingsPath is passed unchanged to the INI settings backend.
    explicit X11Platform(std::unique_ptr<XcbConnection> conn, const QString& settingsPath = {});
    ~X11Platform() override;

    // These accessors dereference pointers that the constructor has always set.
    WindowSystem& windows() override { return *windows_; }
    Screens& screens() override { return *screens_; }
    Applications& applications() override { return *applications_; }
    Permissions& permissions() override { return *permissions_; }
    Scheduler& scheduler() override { return scheduler_; }
    SettingsBackend& settingsBackend() override { return settings_; }
    Haptics& haptics() override { return haptics_; }
    // Builds the clipboard on its first call.
    Clipboard& clipboard() override;
    KeyInjection& keyInjection() override { return *keyInjection_; }
    KeyboardLayout& keyboardLayout() override { return *keyboardLayout_; }
    KeyboardLock& keyboardLock() override { return keyboardLock_; }
    KeyGrabs& keyGrabs() override { return *keyGrabs_; }
    TrayHost& trayHost() override { return *trayHost_; }
    WindowCapture& windowCapture() override { return capture_; }
    Autostart& autostart() override { return autostart_; }
    // Each call makes a new monitor, and the caller owns it.
    std::unique_ptr<InputMonitor> createInputMonitor() override;
    SystemCounters& systemCounters() override { return counters_; }
    HostInfo& hostInfo() override { return host_; }
    AudioOutput& audioOutput() override { return audio_; }
    Backlight& backlight() override { return *backlight_; }

    // Outside the Platform interface: it gives X11 code the raw connection wrapper.
    XcbConnection& connection() { return *conn_; }

private:
    // Declared first so that it is destroyed last, after every member that holds a reference to
    // *conn_.
    std::unique_ptr<XcbConnection> conn_;
    DesktopEntries entries_;
    // Constructed from entries_, which must therefore be declared above it.
    AppIdentityResolver identity_;
    // Declared before screens_, applications_ and keyInjection_, which refer to it, so it outlives
    // them.
    std::unique_ptr<X11WindowSystem> windows_;
    std::unique_ptr<X11Screens> screens_;
    std::unique_ptr<X11Applications> applications_;
    std::unique_ptr<X11Permissions> permissions_;
    std::unique_ptr<X11KeyGrabs> keyGrabs_;
    std::unique_ptr<X11TrayHost> trayHost_;
    QtScheduler scheduler_;
    IniSettingsBackend settings_;
    NoopHaptics haptics_;
    // Declared before keyInjection_, which takes a reference to it.
    std::unique_ptr<X11KeyboardLayout> keyboardLayout_;
    std::unique_ptr<X11KeyInjection> keyInjection_;
    // Made on first use: it needs the QGuiApplication.
    std::unique_ptr<X11Clipboard> clipboard_;
    ProcSystemCounters counters_;
    LinuxHostInfo host_;
    PulseAudioOutput audio_;
    std::unique_ptr<SysfsBacklight> backlight_;
    // Initialised in the constructor's initializer list, even though it is declared late.
    X11KeyboardLock keyboardLock_;
    X11WindowCapture capture_;
    XdgAutostart autostart_;
};

} // namespace kelo::platform::x11
