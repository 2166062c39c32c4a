#pragma once

#include "platform/KeyInjection.h"

#include <QString>

#include <optional>

namespace kelo::clipboard {

// The keys that paste into a window of this class (WM_CLASS's class): Ctrl+Shift+V
// in the terminal emulators known to paste that way, where Ctrl+V goes to the
// program inside as a control character; Ctrl+V everywhere else.
platform::PasteKeys pasteKeysForClass(const std::optional<QString>& windowClass);

} // namespace kelo::clipboard
