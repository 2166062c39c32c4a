/*
 * Keeps the action-to-combination map in settings as a compact JSON array of alternating action
 * names and combination objects. The constructor starts from the defaults and lays any readable
 * stored entries over them, so an action the store does not name keeps its default. set and reset
 * change one entry and always save, while setMap only replaces the map and emits mapChanged. Each
 * save writes the JSON and rebuilds the flat binding list in the std::map's key order.
 */
#include "app/ShortcutStore.h"

#include "app/AppLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <memory>

namespace kelo::app {

namespace {
// A function-local static, so the shared store is made on the first shared() call and resetShared
// can empty it for the next one to rebuild.
std::unique_ptr<ShortcutStore>& sharedStore() {
    static std::unique_ptr<ShortcutStore> store;
    return store;
}

// Takes control, option, shift, command, but KeyCombo is braced as command, option, control,
// shift, so the order is swapped here.
KeyCombo makeCombo(std::int64_t code, bool control, bool option, bool shift = false,
                   bool command = false) {
    return KeyCombo{code, command, option, control, shift};
}

// A JSON number that is a whole number a 64-bit key code can hold.
std::optional<std::int64_t> integerValue(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    double d = v.toDouble();
    // The ±9e15 bound is below 2^53, so each accepted double is an exact integer and the cast
    // cannot overflow; 3.5, NaN or 1e16 give none.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

std::optional<KeyCombo> decodeCombo(const QJsonValue& v) {
    if (!v.isObject())
        return std::nullopt;
    QJsonObject o = v.toObject();
    auto code = integerValue(o.value(QLatin1String("keyCode")));
    if (!code || !KeyCombo::isBindableKeyCode(*code))
        return std::nullopt;
    KeyCombo c;
    c.keyCode = *code;
    // All four flags must be JSON booleans; one missing or non-bool flag rejects the whole
    // combination.
    const std::pair<const char*, bool*> flags[] = {{"command", &c.command},
                                                   {"option", &c.option},
                                                   {"control", &c.control},
                                                   {"shift", &c.shift}};
    for (const auto& [key, field] : flags) {
        QJsonValue f = o.value(QLatin1String(key));
        if (!f.isBool())
            return std::nullopt;
        *field = f.toBool();
    }
    return c;
}
} // namespace

ShortcutStore::ShortcutStore(Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings), map_(defaults()) {
    if (auto data = settings_.dataValue(kSettingsKey)) {
        if (auto stored = decode(*data)) {
            // Only the actions the stored data names replace their defaults.
            for (const auto& [action, c] : *stored)
                map_[action] = c;
        } else {
            // Left in place: the next save overwrites it.
            qCDebug(lcApp) << "stored key combinations are unreadable; using the defaults";
        }
    } else if (settings_.contains(kSettingsKey)) {
        qCDebug(lcApp) << "stored key combinations are not data; using the defaults";
    }
    // Built without saving, so loading writes nothing back to the settings.
    bindings_ = bindingList(map_);
}

ShortcutStore& ShortcutStore::shared() {
    auto& store = sharedStore();
    if (!store)
        store = std::make_unique<ShortcutStore>(Settings::shared());
    return *store;
}

bool ShortcutStore::hasShared() {
    return sharedStore() != nullptr;
}

void ShortcutStore::resetShared() {
    sharedStore().reset();
}

const ShortcutMap& ShortcutStore::defaults() {
    using A = HotkeyAction;
    // Ctrl+Alt+Super is a family no stock window manager or desktop binds and that
    // applications almost never use; Ctrl+Alt+arrows, Alt+Space and Super+V are
    // taken by most of them.
    const auto ctrlAltSuper = [](std::int64_t code) {
        // Arguments read control on, option on, shift off, command on.
        return makeCombo(code, true, true, false, true);
    };
    const auto altSuper = [](std::int64_t code) {
        return makeCombo(code, false, true, false, true);
    };
    // combo, isDefault and reset call at() on this map, which throws std::out_of_range for an
    // action it lacks.
    static const ShortcutMap d{
        {A::toggleSwitcher, ctrlAltSuper(49)},  {A::clipboardHistory, altSuper(9)},
        {A::commandPalette, altSuper(49)},      {A::snapLeftHalf, ctrlAltSuper(123)},
        {A::snapRightHalf, ctrlAltSuper(124)},  {A::snapTopHalf, ctrlAltSuper(126)},
        {A::snapBottomHalf, ctrlAltSuper(125)}, {A::snapTopLeft, ctrlAltSuper(32)},
        {A::snapTopRight, ctrlAltSuper(34)},    {A::snapBottomLeft, ctrlAltSuper(38)},
        {A::snapBottomRight, ctrlAltSuper(40)}, {A::snapMaximize, ctrlAltSuper(36)},
        {A::snapCenter, ctrlAltSuper(8)},       {A::shrinkWindow, ctrlAltSuper(47)},
        {A::growWindow, ctrlAltSuper(43)},
    };
    return d;
}

void ShortcutStore::setMap(const ShortcutMap& map) {
    // Equal maps emit nothing.
    if (map == map_)
        return;
    map_ = map;
    emit mapChanged();
}

KeyCombo ShortcutStore::combo(HotkeyAction action) const {
    auto it = map_.find(action);
    // Falls back to the default for an action setMap left out.
    return it != map_.end() ? it->second : defaults().at(action);
}

bool ShortcutStore::isDefault(HotkeyAction action) const {
    return combo(action) == defaults().at(action);
}

std::optional<HotkeyAction> ShortcutStore::conflict(const KeyCombo& c,
                                                    HotkeyAction excluding) const {
    // Scans in key order, so the lowest conflicting action is returned; excluding keeps an
    // action's own binding from counting against itself.
    for (const auto& [action, bound] : map_)
        if (action != excluding && bound == c)
            return action;
    return std::nullopt;
}

void ShortcutStore::set(const KeyCombo& c, HotkeyAction action) {
    auto it = map_.find(action);
    // Emits only on a real change, but saves either way, so the stored data and bindings are
    // rewritten even when the combination was already set.
    if (it == map_.end() || !(it->second == c)) {
        map_[action] = c;
        emit mapChanged();
    }
    save();
}

void ShortcutStore::reset(HotkeyAction action) {
    set(defaults().at(action), action);
}

void ShortcutStore::save() {
    settings_.setValue(kSettingsKey, encode(map_));
    bindings_ = bindingList(map_);
    emit activeBindingsChanged();
}

std::vector<Binding> ShortcutStore::bindingList(const ShortcutMap& map) {
    return {map.begin(), map.end()};
}

QByteArray ShortcutStore::encode(const ShortcutMap& map) {
    QJsonArray top;
    for (const auto& [action, c] : map) {
        QJsonObject o;
        // Stored as a double since JSON numbers are doubles; decode takes it back only while it
        // stays a whole number within ±9e15.
        o.insert(QLatin1String("keyCode"), static_cast<double>(c.keyCode));
        o.insert(QLatin1String("command"), c.command);
        o.insert(QLatin1String("option"), c.option);
        o.insert(QLatin1String("control"), c.control);
        o.insert(QLatin1String("shift"), c.shift);
        // Name then object for each action: two actions give a four-element array.
        top.append(rawValue(action));
        top.append(o);
    }
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

std::optional<ShortcutMap> ShortcutStore::decode(const QByteArray& data) {
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QJsonArray top = doc.array();
    // An odd length would leave a name without a combination.
    if (top.size() % 2 != 0)
        return std::nullopt;
    ShortcutMap out;
    for (qsizetype i = 0; i < top.size(); i += 2) {
        if (!top.at(i).isString())
            return std::nullopt;
        auto action = hotkeyActionFromRawValue(top.at(i).toString());
        auto c = decodeCombo(top.at(i + 1));
        // One unknown name or bad combination rejects all the data, and the constructor then stays
        // on the defaults.
        if (!action || !c)
            return std::nullopt;
        // A repeated name overwrites, so its later combination wins.
        out[*action] = *c;
    }
    return out;
}

} // namespace kelo::app
