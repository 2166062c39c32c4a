#pragma once

#include <QIcon>
#include <QString>
#include <QUrl>

namespace kelo::app {

// The bundled symbol icons, by name ("rectangle.split.2x1", "magnifyingglass").
QUrl appIconUrl(const QString& name);
QIcon appIcon(const QString& name);

} // namespace kelo::app
