/*
 * Turns an icon name into the bundled SVG under :/kelo/app/icons, as a qrc: URL or a QIcon.
 */
#include "app/AppIcons.h"

namespace kelo::app {

QUrl appIconUrl(const QString& name) {
    return QUrl(QStringLiteral("qrc:/kelo/app/icons/%1.svg").arg(name));
}

QIcon appIcon(const QString& name) {
    return QIcon(QStringLiteral(":/kelo/app/icons/%1.svg").arg(name));
}

} // namespace kelo::app
