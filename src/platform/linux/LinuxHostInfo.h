#pragma once

#include "platform/HostInfo.h"

#include <QHash>

#include <string>

namespace kelo::platform {

// gethostname(), os-release under a root folder, and the boot-time clock.
class LinuxHostInfo final : public HostInfo {
public:
    explicit LinuxHostInfo(std::string root = "/");

    QString hostName() override;
    OsRelease osRelease() override;
    double uptimeSeconds() override;

    // The keys of an os-release text, values unquoted.
    static QHash<QString, QString> parseOsRelease(const QString& text);
    static OsRelease osReleaseFrom(const QHash<QString, QString>& fields);

private:
    std::string root_;
};

} // namespace kelo::platform
