#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace kelo::platform {

// What the keyboard's layout puts on each key position (Kelo's key position codes,
// see KeyCombo): key combinations are stored by position, yet the user reads and
// types them by what the keys give in the layout of the moment. A keymap holds one
// or more groups (the layouts of "us,ru"), of which one is active. Main thread only.
class KeyboardLayout : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KeyboardLayout() override = default;

    // The keymap's groups, and the one keys type in now; 0 groups: the layout is not
    // known (no keyboard read yet), and keys are named as a US keyboard's.
    virtual int groupCount() const = 0;
    virtual int activeGroup() const = 0;
    // The printable character the key at `position` gives without modifiers in
    // `group`; empty for keys that give none (Return, arrows, Space) and for
    // positions the keyboard does not have.
    virtual QString character(std::int64_t position, int group) const = 0;
    // The key positions this keyboard has, in the order shortcuts are looked up.
    virtual std::vector<std::int64_t> positions() const = 0;

signals:
    // The keymap or the active group changed: key texts read again.
    void changed();
};

// A layout held as a table: what a test plays, or one read of a keyboard.
class KeyboardLayoutTable final : public KeyboardLayout {
public:
    // Each group's characters by key position; positions left out give none.
    using Group = std::map<std::int64_t, QString>;

    using KeyboardLayout::KeyboardLayout;
    // Replaces the groups and the active one; announces the change.
    void set(std::vector<Group> groups, int active = 0);
    // Makes another group the active one; announces the change.
    void setActiveGroup(int active);

    int groupCount() const override { return int(groups_.size()); }
    int activeGroup() const override { return active_; }
    QString character(std::int64_t position, int group) const override;
    std::vector<std::int64_t> positions() const override;

private:
    std::vector<Group> groups_;
    int active_ = 0;
};

// The character a key position shows in shortcuts, as toolkits read shortcuts: what
// the active group gives there; where that is a letter of a script other than Latin
// (the Russian group of "us,ru"), what the first group giving a Latin letter or a sign
// there gives. Empty when the layout gives the position no printable character.
QString shortcutCharacter(const KeyboardLayout& layout, std::int64_t position);

// The key position to press, with Control, for the shortcut that toolkits read as
// Control+`letter` (a lower-case Latin letter): the key giving it in the active group;
// where the active group has no such key, the one giving it in the first group that
// has it (toolkits match a shortcut in the first Latin group when the active one gives
// another script); else `fallback`.
std::int64_t shortcutPosition(const KeyboardLayout& layout, QChar letter, std::int64_t fallback);

} // namespace kelo::platform
