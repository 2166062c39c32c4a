/*
 * Layers a storage backend over registered defaults and turns the loosely typed values it holds
 * (numbers, booleans, text from INI files) into typed answers. Every read goes through value(),
 * which prefers the stored value. Writes and removals go straight to the backend and announce the
 * key only when the stored value changed. One instance is shared process-wide through setShared()
 * and shared().
 */
#include "platform/Settings.h"

#include <cmath>

namespace kelo {

namespace {
Settings* sharedSettings = nullptr;

// Takes numeric and boolean variants directly, and text after trimming, either as a number or as
// "true"/"false" in any case; anything else has no number.
std::optional<double> parseDouble(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
        QString s = v.toString().trimmed().toLower();
        if (s == "true")
            return 1.0;
        if (s == "false")
            return 0.0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
} // namespace

Settings::Settings(platform::SettingsBackend& backend, QObject* parent)
    : QObject(parent), backend_(backend) {}

// setShared() must have run first; the assertion checks that only in debug builds.
Settings& Settings::shared() {
    Q_ASSERT(sharedSettings);
    return *sharedSettings;
}

void Settings::setShared(Settings* settings) {
    sharedSettings = settings;
}

void Settings::registerDefaults(const QHash<QString, QVariant>& defaults) {
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        defaults_.insert(it.key(), it.value());
}

std::optional<QVariant> Settings::value(const QString& key) const {
    // A stored value shadows a registered default, even when the stored one cannot be parsed.
    if (auto stored = backend_.read(key))
        return stored;
    auto it = defaults_.constFind(key);
    if (it != defaults_.constEnd())
        return *it;
    return std::nullopt;
}

double Settings::doubleValue(const QString& key) const {
    auto v = value(key);
    if (!v)
        return 0;
    auto d = parseDouble(*v);
    // A value that is not a number reads as 0, and so does NaN: nothing
    // non-finite ever leaves here.
    if (!d || !std::isfinite(*d))
        return 0;
    return *d;
}

bool Settings::boolValue(const QString& key) const {
    auto v = value(key);
    if (!v)
        return false;
    // Text also accepts "yes" and "no", which parseDouble does not know; other unparsable text
    // ends as false below.
    if (v->typeId() == QMetaType::QString || v->typeId() == QMetaType::QByteArray) {
        QString s = v->toString().trimmed().toLower();
        if (s == "true" || s == "yes")
            return true;
        if (s == "false" || s == "no" || s.isEmpty())
            return false;
    }
    auto d = parseDouble(*v);
    return d && *d != 0;
}

std::optional<bool> Settings::flagValue(const QString& key) const {
    auto v = value(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::QString || v->typeId() == QMetaType::QByteArray) {
        // An INI file hands every flag back as text.
        QString s = v->toString().trimmed().toLower();
        if (s == "true" || s == "yes")
            return true;
        if (s == "false" || s == "no")
            return false;
    }
    // Unlike boolValue, text that is neither a word nor a number gives no answer here, so callers
    // fall back to their own default.
    auto d = parseDouble(*v);
    if (!d || std::isnan(*d))
        return std::nullopt;
    return *d != 0;
}

bool Settings::boolValue(const QString& key, bool fallback) const {
    return flagValue(key).value_or(fallback);
}

qint64 Settings::intValue(const QString& key) const {
    double d = doubleValue(key);
    // Keeps the cast within qint64's range: beyond about ±9.2e18 the answer is 0, and inside it
    // the cast truncates toward zero (−2.9 gives −2).
    if (d > 9.2e18 || d < -9.2e18)
        return 0;
    return static_cast<qint64>(d);
}

QString Settings::stringValue(const QString& key) const {
    auto v = value(key);
    if (!v || !v->canConvert<QString>())
        return {};
    return v->toString();
}

std::optional<QByteArray> Settings::dataValue(const QString& key) const {
    auto v = value(key);
    // Only a byte array counts; text that could convert to bytes is not data.
    if (!v || v->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v->toByteArray();
}

std::optional<double> Settings::number(const QVariant& value) {
    return parseDouble(value);
}

void Settings::setValue(const QString& key, const QVariant& value) {
    auto old = backend_.read(key);
    backend_.write(key, value);
    // Compared with the stored value only, so writing a value equal to a registered but unstored
    // default still announces the key.
    if (!old || *old != value)
        emit changed(key);
}

void Settings::remove(const QString& key) {
    bool had = backend_.read(key).has_value();
    backend_.remove(key);
    // Announces only when the backend held the key; removing a key that has only a default stays
    // silent.
    if (had)
        emit changed(key);
}

} // namespace kelo
