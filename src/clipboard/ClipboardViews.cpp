/*
 * Addresses the clipboard history view's QML file inside the module through qmlModuleView.
 */
#include "clipboard/ClipboardViews.h"

#include "clipboard/QmlModuleViews.h"

namespace kelo::clipboard {

QUrl historyViewUrl() {
    return qmlModuleView(QStringLiteral("ClipboardHistoryView.qml"));
}

} // namespace kelo::clipboard
