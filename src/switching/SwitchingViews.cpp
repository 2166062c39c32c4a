#include "switching/SwitchingViews.h"

#include <QString>

// The registration of the module's C++ types, made by the build. A static
// library keeps an object file only when something refers to it, so the views'
// addresses refer to this.
void qml_register_types_Kelo_Switching();

namespace kelo::switching {

namespace {
QUrl inModule(const QString& file) {
    volatile auto registration = &qml_register_types_Kelo_Switching;
    Q_UNUSED(registration);
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kelo/Switching/") + file);
}
} // namespace

QUrl switcherViewUrl() {
    return inModule(QStringLiteral("SwitcherHUD.qml"));
}

QUrl paletteViewUrl() {
    return inModule(QStringLiteral("CommandPaletteView.qml"));
}

} // namespace kelo::switching
