#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace kelo::platform {

// Raw key/value storage of the user's settings. Values may come back as strings
// after a restart (INI); the typed reads in Settings parse them.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    virtual std::optional<QVariant> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual void sync() = 0;
};

} // namespace kelo::platform
