#pragma once

#include <QUrl>

namespace kelo::clipboard {

// The clipboard history's root view, in the QML module Kelo.Clipboard. A view
// loaded from this address finds the module's C++ types (the service and the
// rows it draws) registered.
QUrl historyViewUrl();

} // namespace kelo::clipboard
