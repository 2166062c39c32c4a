#pragma once

#include <QString>

namespace kelo::platform {

// What the dashboard's header and footer say about the machine.
class HostInfo {
public:
    virtual ~HostInfo() = default;
    // The full host name, possibly empty.
    virtual QString hostName() = 0;
    // The operating system's name and version, e.g. "Debian GNU/Linux 12 (bookworm)".
    virtual QString osName() = 0;
    // Seconds since the system started.
    virtual double uptimeSeconds() = 0;
};

} // namespace kelo::platform
