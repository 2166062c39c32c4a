#pragma once

#include "app/HotkeyAction.h"
#include "app/KeyCombo.h"

#include "platform/Settings.h"

#include <QByteArray>
#include <QObject>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kelo::app {

using ShortcutMap = std::map<HotkeyAction, KeyCombo>;
using Binding = std::pair<HotkeyAction, KeyCombo>;

// The user's key combinations: the map from action to combination, kept under
// `shortcutMap` as JSON data, and the flat binding list the hotkey monitor scans
// on every key press. Main thread only.
class ShortcutStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kSettingsKey = QStringLiteral("shortcutMap");

    // Loads the stored map over the defaults; writes nothing.
    explicit ShortcutStore(Settings& settings, QObject* parent = nullptr);

    // The one store, made on first use over Settings::shared().
    static ShortcutStore& shared();
    // Whether shared() has been made (tests and start-up checks).
    static bool hasShared();
    // Drops the shared store so the next shared() reads the settings again (tests).
    static void resetShared();

    static const ShortcutMap& defaults();

    const ShortcutMap& map() const { return map_; }
    // Replaces the map; neither saves nor rebuilds the bindings.
    void setMap(const ShortcutMap& map);

    KeyCombo combo(HotkeyAction action) const;
    bool isDefault(HotkeyAction action) const;
    // Another action bound to an equal combination, in declaration order.
    std::optional<HotkeyAction> conflict(const KeyCombo& combo, HotkeyAction excluding) const;
    void set(const KeyCombo& combo, HotkeyAction action);
    void reset(HotkeyAction action);
    // Writes the map and rebuilds the active bindings.
    void save();

    // The list the hotkey monitor scans, in the actions' declaration order, so
    // which of two equal bindings fires never depends on the run.
    const std::vector<Binding>& activeBindings() const { return bindings_; }
    static std::vector<Binding> bindingList(const ShortcutMap& map);

    // The stored form: [action, combination, action, combination, ...].
    static QByteArray encode(const ShortcutMap& map);
    // Reads exactly that form; none for anything else. A repeated action takes
    // its later combination.
    static std::optional<ShortcutMap> decode(const QByteArray& data);

signals:
    void mapChanged();
    // After every save: activeBindings() may have changed.
    void activeBindingsChanged();

private:
    Settings& settings_;
    ShortcutMap map_;
    std::vector<Binding> bindings_;
};

} // namespace kelo::app
