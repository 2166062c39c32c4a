#pragma once

#include "platform/SettingsBackend.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace kelo {

// The user's settings: registered defaults answer keys the user never set, and
// the typed reads behave like plain typed reads of a defaults store (a missing or
// unparseable number reads as 0, a missing flag as false) while parsing the
// strings that an INI file gives back after a restart.
class Settings : public QObject {
    Q_OBJECT
public:
    explicit Settings(platform::SettingsBackend& backend, QObject* parent = nullptr);

    // The instance the program made with the real backend.
    static Settings& shared();
    static void setShared(Settings* settings);

    void registerDefaults(const QHash<QString, QVariant>& defaults);

    // The stored value, else the registered default, else none.
    std::optional<QVariant> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }

    double doubleValue(const QString& key) const;
    bool boolValue(const QString& key) const;
    // A flag as stored: a boolean, "true"/"false"/"yes"/"no", or a number (0 is
    // false), also as the strings an INI file gives back. None when the key is
    // missing or holds anything else.
    std::optional<bool> flagValue(const QString& key) const;
    // flagValue(), else `fallback`: for flags whose missing or odd value means on.
    bool boolValue(const QString& key, bool fallback) const;
    qint64 intValue(const QString& key) const;
    QString stringValue(const QString& key) const;
    // Binary data; none when the key is absent or does not hold data.
    std::optional<QByteArray> dataValue(const QString& key) const;

    // A stored value as a number (infinities kept; "true"/"false" as 1/0), none when
    // it is no number at all.
    static std::optional<double> number(const QVariant& value);

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    platform::SettingsBackend& backend() { return backend_; }

signals:
    void changed(const QString& key);

private:
    platform::SettingsBackend& backend_;
    QHash<QString, QVariant> defaults_;
};

} // namespace kelo
