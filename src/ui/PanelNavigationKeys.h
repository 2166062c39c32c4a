#pragma once

#include "ui/PanelSurface.h"

#include <Qt>

namespace kelo::ui {

// The keys every floating panel answers the same way while it shows: Return or
// Enter picks the selected row, Escape closes, Down and Up move the selection by
// one. These are withheld from the search field; every other key reaches it.
template <typename Pick, typename Close, typename Move>
KeyVerdict answerNavigationKey(int key, Pick&& pick, Close&& close, Move&& move) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick();
        return KeyVerdict::withhold;
    case Qt::Key_Escape:
        close();
        return KeyVerdict::withhold;
    case Qt::Key_Down:
        move(+1);
        return KeyVerdict::withhold;
    case Qt::Key_Up:
        move(-1);
        return KeyVerdict::withhold;
    default:
        return KeyVerdict::pass;
    }
}

} // namespace kelo::ui
