/*
 * Names the switcher's and the palette's root QML files and has qmlModuleView turn each into the
 * address a view loads.
 */
#include "switching/SwitchingViews.h"

#include "switching/QmlModuleViews.h"

namespace kelo::switching {

QUrl switcherViewUrl() {
    return qmlModuleView(QStringLiteral("SwitcherHUD.qml"));
}

QUrl paletteViewUrl() {
    return qmlModuleView(QStringLiteral("CommandPaletteView.qml"));
}

} // namespace kelo::switching
