#pragma once

#include "platform/Settings.h"

#include <QString>

#include <array>
#include <limits>

namespace kelo {

// Every key of the user's settings, in one table that the settings window and the
// services both read, so a default or a range is written down once.
enum class SettingType { Number, Integer, Flag, Text, Data };

struct SettingKey {
    const char* name;
    SettingType type;
    double defaultValue;     // numbers and integers; flags as 0 or 1
    const char* defaultText; // text keys
    double minimum;
    double maximum;
    double step; // the settings window's slider step
    // Registered at start-up, so plain typed reads of it answer the default.
    bool registered;
    // What a stored value that is not a number reads as.
    double notANumber;
    // A stored integer below this counts as absent (the default applies).
    double unsetBelow = -std::numeric_limits<double>::infinity();

    QString key() const { return QString::fromLatin1(name); }
};

namespace settingkeys {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The gap in pixels around snapped windows and between them.
inline constexpr SettingKey edgeGap{"edgeGap", SettingType::Number, 8, "", 0, 40, 1, true, 0};
inline constexpr SettingKey dragSnapEnabled{
    "dragSnapEnabled", SettingType::Flag, 1, "", 0, 1, 1, true, 1};
inline constexpr SettingKey adjacentResizeEnabled{
    "adjacentResizeEnabled", SettingType::Flag, 1, "", 0, 1, 1, true, 1};
// Seconds the keyboard stays locked in cleaning mode. A stored value that is not
// a number locks for the shortest time, as a plain integer read of it would.
inline constexpr SettingKey cleaningDuration{
    "cleaningDuration", SettingType::Integer, 60, "", 15, 300, 15, false, 0};
inline constexpr SettingKey clipboardEnabled{
    "clipboardEnabled", SettingType::Flag, 1, "", 0, 1, 1, false, 1};
// Most unpinned clipboard entries kept.
inline constexpr SettingKey clipboardLimit{
    "clipboardLimit", SettingType::Integer, 200, "", 50, 1000, 50, false, 200, 1};
inline constexpr SettingKey popoverTab{
    "popoverTab", SettingType::Text, 0, "overview", 0, 0, 0, false, 0};
inline constexpr SettingKey shortcutMap{"shortcutMap", SettingType::Data, 0, "", 0, 0, 0, false, 0};

inline constexpr std::array<const SettingKey*, 8> all{
    &edgeGap,        &dragSnapEnabled, &adjacentResizeEnabled, &cleaningDuration, &clipboardEnabled,
    &clipboardLimit, &popoverTab,      &shortcutMap,
};

// The table entry of a key name; null for a name that is not in it.
const SettingKey* find(const QString& name);

} // namespace settingkeys

// Reads through the table. Numbers and integers are limited to the key's range
// (infinities too); a stored value that is not a number reads as the key's
// `notANumber`, and a missing one as its default. A flag reads "true"/"false",
// "yes"/"no", numbers and stored booleans; anything else is the default.
double readNumber(const Settings& settings, const SettingKey& key);
qint64 readInteger(const Settings& settings, const SettingKey& key);
bool readFlag(const Settings& settings, const SettingKey& key);
QString readText(const Settings& settings, const SettingKey& key);

// The stored number as the table allows it: limited to the range, cut to an
// integer for integer keys.
QVariant limitedValue(const SettingKey& key, double value);

// Registers the defaults of the keys the table marks as registered.
void registerTableDefaults(Settings& settings);

} // namespace kelo
