#pragma once

#include <QString>

namespace kelo::platform {

// The operating system as its os-release file names it; any part may be empty.
struct OsRelease {
    QString prettyName; // "Debian GNU/Linux 12 (bookworm)"
    QString name;       // "Debian GNU/Linux"
    QString versionId;  // "12"; none on a rolling release
    friend bool operator==(const OsRelease&, const OsRelease&) = default;
};

// What the dashboard's header and footer say about the machine.
class HostInfo {
public:
    virtual ~HostInfo() = default;
    // The full host name, possibly empty.
    virtual QString hostName() = 0;
    virtual OsRelease osRelease() = 0;
    // Seconds since the system started.
    virtual double uptimeSeconds() = 0;
};

} // namespace kelo::platform
