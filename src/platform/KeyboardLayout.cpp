/*
 * Implements the table-backed layout and two shortcut lookups that map between key positions and
 * the Latin characters toolkits match shortcuts by. Both lookups try the active group first, then
 * the other groups in index order. A letter of a non-Latin script is treated as unusable for a
 * shortcut.
 */
#include "platform/KeyboardLayout.h"

#include <optional>
#include <set>
#include <utility>

namespace kelo::platform {

namespace {

// A letter of another script than Latin: toolkits look for the shortcut's key in a
// Latin group instead.
bool isForeignLetter(const QString& text) {
    if (text.isEmpty())
        return false;
    // Only the first code point is judged, so a longer text is classed by its first character;
    // signs and digits never count as foreign.
    const uint code = text.toUcs4().value(0);
    return QChar::isLetter(code) && QChar::script(code) != QChar::Script_Latin;
}

} // namespace

void KeyboardLayoutTable::set(std::vector<Group> groups, int active) {
    groups_ = std::move(groups);
    active_ = active;
    // Emits on every call, even when nothing differs.
    emit changed();
}

void KeyboardLayoutTable::setActiveGroup(int active) {
    active_ = active;
    emit changed();
}

QString KeyboardLayoutTable::character(std::int64_t position, int group) const {
    if (group < 0 || std::size_t(group) >= groups_.size())
        return {};
    const auto it = groups_[std::size_t(group)].find(position);
    return it == groups_[std::size_t(group)].end() ? QString() : it->second;
}

std::vector<std::int64_t> KeyboardLayoutTable::positions() const {
    // The set merges positions that several groups share and orders them ascending, so lookups
    // scan positions in numeric order.
    std::set<std::int64_t> all;
    for (const Group& g : groups_)
        for (const auto& entry : g)
            all.insert(entry.first);
    return {all.begin(), all.end()};
}

QString shortcutCharacter(const KeyboardLayout& layout, std::int64_t position) {
    const int groups = layout.groupCount();
    if (groups <= 0)
        return {};
    const int active = layout.activeGroup();
    const QString own = layout.character(position, active);
    // Example for us,ru with ru active: the Cyrillic letter on the Q position is foreign, so the
    // loop finds group 0's "q" and answers that.
    if (!isForeignLetter(own))
        return own;
    for (int g = 0; g < groups; ++g) {
        if (g == active)
            continue;
        const QString other = layout.character(position, g);
        if (!other.isEmpty() && !isForeignLetter(other))
            return other;
    }
    // No other group gives a Latin letter or sign there, so the foreign letter is shown as it is.
    return own;
}

std::int64_t shortcutPosition(const KeyboardLayout& layout, QChar letter, std::int64_t fallback) {
    const int groups = layout.groupCount();
    if (groups <= 0)
        return fallback;
    const QString wanted(letter);
    const std::vector<std::int64_t> keys = layout.positions();
    auto keyIn = [&](int group) -> std::optional<std::int64_t> {
        for (std::int64_t p : keys)
            if (layout.character(p, group) == wanted)
                return p;
        return std::nullopt;
    };
    const int active = layout.activeGroup();
    if (auto p = keyIn(active))
        return *p;
    for (int g = 0; g < groups; ++g)
        if (g != active)
            if (auto p = keyIn(g))
                return *p;
    return fallback;
}

} // namespace kelo::platform
