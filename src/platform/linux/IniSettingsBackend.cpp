/*
 * Stores settings in an INI file through QSettings, and flushes to disk after every write or
 * removal rather than waiting for a later sync.
 */
#include "platform/linux/IniSettingsBackend.h"

#include <QDir>
#include <QStandardPaths>

namespace kelo::platform {

QString IniSettingsBackend::defaultPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, falling back to ~/.config.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + "/.config";
    return base + "/Kelo/Kelo.conf";
}

IniSettingsBackend::IniSettingsBackend(const QString& path)
    : settings_(path.isEmpty() ? defaultPath() : path, QSettings::IniFormat) {}

std::optional<QVariant> IniSettingsBackend::read(const QString& key) const {
    // contains() tells a missing key apart from a stored empty value.
    if (!settings_.contains(key))
        return std::nullopt;
    return settings_.value(key);
}

void IniSettingsBackend::write(const QString& key, const QVariant& value) {
    settings_.setValue(key, value);
    settings_.sync();
}

void IniSettingsBackend::remove(const QString& key) {
    settings_.remove(key);
    settings_.sync();
}

void IniSettingsBackend::sync() {
    settings_.sync();
}

} // namespace kelo::platform
