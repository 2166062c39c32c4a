/*
 * Builds the X11 platform around one XcbConnection. The constructor creates the services held by
 * pointer in dependency order: the window system first, because screens, applications and key
 * injection take references to it, and the keyboard layout before key injection. The clipboard
 * waits until first use. The brightness callback defers its system-bus helper until it is first
 * called. The destructor clears the current-platform slot only when it points here.
 */
#include "platform/x11/X11Platform.h"

#include "platform/linux/LogindBrightness.h"

#include "platform/x11/LockWatchdog.h"
#include "platform/x11/X11InputMonitor.h"

#include <QCoreApplication>

#include <unistd.h>

namespace kelo::platform::x11 {

X11Platform::X11Platform(std::unique_ptr<XcbConnection> conn, const QString& settingsPath)
    : conn_(std::move(conn)), identity_(entries_, Pid(::getpid())), settings_(settingsPath),
      keyboardLock_(LockWatchdog::locate(QCoreApplication::applicationDirPath())) {
    // conn_, entries_ and identity_ are initialised before this body runs, so the services built
    // here can take references to them.
    windows_ = std::make_unique<X11WindowSystem>(*conn_, identity_);
    screens_ = std::make_unique<X11Screens>(*conn_, *windows_);
    applications_ = std::make_unique<X11Applications>(*windows_, identity_);
    permissions_ = std::make_unique<X11Permissions>(*conn_);
    keyGrabs_ = std::make_unique<X11KeyGrabs>(*conn_);
    trayHost_ = std::make_unique<X11TrayHost>(*conn_);
    // The system bus is joined at the first brightness change, not at start.
    backlight_ = std::make_unique<SysfsBacklight>(
        "/", [logind = std::shared_ptr<LogindBrightness>()](const QString& device,
                                                            std::uint32_t raw) mutable {
            // The callback starts with an empty pointer; its first call creates the
            // LogindBrightness, and later calls of the same callable reuse it.
            if (!logind)
                logind = std::make_shared<LogindBrightness>();
            return logind->set(QStringLiteral("backlight"), device, raw);
        });
    keyboardLayout_ = std::make_unique<X11KeyboardLayout>();
    keyInjection_ = std::make_unique<X11KeyInjection>(*conn_, *windows_, *keyboardLayout_);
}

Clipboard& X11Platform::clipboard() {
    if (!clipboard_)
        clipboard_ = std::make_unique<X11Clipboard>();
    return *clipboard_;
}

X11Platform::~X11Platform() {
    // Destroying a platform that is not current leaves the current one untouched.
    if (Platform::hasCurrent() && &Platform::current() == this)
        Platform::setCurrent(nullptr);
}

std::unique_ptr<InputMonitor> X11Platform::createInputMonitor() {
    return std::make_unique<X11InputMonitor>();
}

} // namespace kelo::platform::x11
