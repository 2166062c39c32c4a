/*
 * Reads settings through the key table, clamping numbers to each key's range and replacing
 * unreadable values. It also registers the table's defaults with a Settings object so that plain
 * typed reads can rely on them.
 */
#include "platform/SettingKeys.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelo {

namespace {

double limited(const SettingKey& key, double d) {
    return std::clamp(d, key.minimum, key.maximum);
}

} // namespace

const SettingKey* settingkeys::find(const QString& name) {
    for (const SettingKey* k : all)
        if (name == QLatin1String(k->name))
            return k;
    return nullptr;
}

double readNumber(const Settings& settings, const SettingKey& key) {
    auto v = settings.value(key.key());
    if (!v)
        return limited(key, key.defaultValue);
    auto d = Settings::number(*v);
    // Example with edgeGap: a stored "abc" reads as its notANumber 0, and a stored 100 clamps to
    // 40.
    if (!d || std::isnan(*d))
        return limited(key, key.notANumber);
    return limited(key, *d);
}

qint64 readInteger(const Settings& settings, const SettingKey& key) {
    auto v = settings.value(key.key());
    double d = key.defaultValue;
    if (v) {
        auto stored = Settings::number(*v);
        // Example with clipboardLimit: a stored 0 is below unsetBelow 1 and reads as the default
        // 200, while a stored 5 passes here and clamps to 50.
        if (!stored || std::isnan(*stored))
            d = key.notANumber;
        else if (*stored < key.unsetBelow)
            d = key.defaultValue;
        else
            d = *stored;
    }
    // Clamping comes before truncation, so cleaningDuration's 300.7 gives 300, and its notANumber
    // 0 gives the minimum 15.
    return qint64(std::trunc(limited(key, d)));
}

bool readFlag(const Settings& settings, const SettingKey& key) {
    // Missing, or no flag at all: the key's default.
    return settings.flagValue(key.key()).value_or(key.defaultValue != 0);
}

QString readText(const Settings& settings, const SettingKey& key) {
    auto v = settings.value(key.key());
    if (!v || !v->canConvert<QString>())
        return QString::fromUtf8(key.defaultText);
    return v->toString();
}

QVariant limitedValue(const SettingKey& key, double value) {
    if (std::isnan(value))
        value = key.notANumber;
    const double d = limited(key, value);
    if (key.type == SettingType::Integer)
        return QVariant::fromValue(qint64(std::trunc(d)));
    return d;
}

void registerTableDefaults(Settings& settings) {
    QHash<QString, QVariant> defaults;
    for (const SettingKey* k : settingkeys::all) {
        if (!k->registered)
            continue;
        // Flags register as booleans so that typed reads get true or false; other keys register
        // their numeric default.
        if (k->type == SettingType::Flag)
            defaults.insert(k->key(), k->defaultValue != 0);
        else
            defaults.insert(k->key(), k->defaultValue);
    }
    settings.registerDefaults(defaults);
}

} // namespace kelo
