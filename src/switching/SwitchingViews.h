#pragma once

#include <QUrl>

namespace kelo::switching {

// The app switcher's and the command palette's root views, in the QML module
// Kelo.Switching. A view loaded from either address finds the module's C++
// types (the states it draws) registered.
QUrl switcherViewUrl();
QUrl paletteViewUrl();

} // namespace kelo::switching
