/*
 * Opens the XCB connection and moves it into an X11Platform. On failure it logs the DISPLAY value,
 * or that it is unset, and returns null.
 */
#include "platform/x11/LinuxPlatform.h"

#include "platform/x11/X11Platform.h"

namespace kelo::platform {

std::unique_ptr<Platform> makeLinuxPlatform() {
    auto conn = x11::XcbConnection::open();
    if (!conn) {
        qCCritical(lcX11) << "Kelo needs an X11 display; cannot open"
                          << (qEnvironmentVariableIsEmpty("DISPLAY")
                                  ? QStringLiteral("one ($DISPLAY is not set)")
                                  : qEnvironmentVariable("DISPLAY"));
        return nullptr;
    }
    return std::make_unique<x11::X11Platform>(std::move(conn));
}

} // namespace kelo::platform
