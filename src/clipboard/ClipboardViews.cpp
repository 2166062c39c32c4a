#include "clipboard/ClipboardViews.h"

#include <QString>

// The registration of the module's C++ types, made by the build. A static
// library keeps an object file only when something refers to it, so the view's
// address refers to this.
void qml_register_types_Kelo_Clipboard();

namespace kelo::clipboard {

QUrl historyViewUrl() {
    volatile auto registration = &qml_register_types_Kelo_Clipboard;
    Q_UNUSED(registration);
    return QUrl(
        QStringLiteral("qrc:/qt-project.org/imports/Kelo/Clipboard/ClipboardHistoryView.qml"));
}

} // namespace kelo::clipboard
