#include "ui/PanelStack.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace kelo::ui {

PanelStack::Id PanelStack::add(Member member) {
    members_.push_back(std::move(member));
    return Id(members_.size() - 1);
}

void PanelStack::showing(Id id) {
    if (id < 0 || std::size_t(id) >= members_.size())
        return;
    if (!order_.empty() && order_.back() == id)
        return;
    std::erase(order_, id);
    if (!order_.empty()) {
        const Member& under = members_[std::size_t(order_.back())];
        if (under.isShown() && under.letKeyboardGo)
            under.letKeyboardGo();
    }
    // On top before the panels it closes on its way in hide: none of them then
    // hands the keyboard to a panel under it.
    order_.push_back(id);
}

void PanelStack::hidden(Id id, PanelExit exit) {
    auto it = std::find(order_.begin(), order_.end(), id);
    if (it == order_.end())
        return;
    const bool wasTop = std::next(it) == order_.end();
    order_.erase(it);
    if (hidingAll_ || !wasTop || order_.empty())
        return;
    if (exit == PanelExit::movedOn) {
        hideRest();
        return;
    }
    // The one under it, unless it is the panel opening now (not on screen yet),
    // which takes the keyboard itself.
    const Member& under = members_[std::size_t(order_.back())];
    if (under.isShown() && under.takeKeyboard)
        under.takeKeyboard();
}

void PanelStack::hideAll() {
    if (hidingAll_)
        return;
    hideRest();
}

void PanelStack::hideRest() {
    const QScopedValueRollback<bool> all(hidingAll_, true);
    const std::vector<Id> panels = order_;
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        const Member& m = members_[std::size_t(*it)];
        if (m.hide)
            m.hide();
    }
    order_.clear();
}

} // namespace kelo::ui
