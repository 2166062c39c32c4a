#pragma once

#include "platform/SettingsBackend.h"

#include <QSettings>

namespace kelo::platform {

// Settings in $XDG_CONFIG_HOME/Kelo/Kelo.conf (INI).
class IniSettingsBackend final : public SettingsBackend {
public:
    // The default file; `path` overrides it (tests).
    explicit IniSettingsBackend(const QString& path = {});
    std::optional<QVariant> read(const QString& key) const override;
    void write(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    void sync() override;
    QString fileName() const { return settings_.fileName(); }

    static QString defaultPath();

private:
    mutable QSettings settings_;
};

} // namespace kelo::platform
