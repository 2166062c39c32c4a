#pragma once

#include <QQmlEngine>
#include <QUrl>

namespace kelo::dashboard {

// The dashboard's root view.
inline const QUrl kStatusPopoverViewUrl{
    QStringLiteral("qrc:/kelo/dashboard/qml/StatusPopoverView.qml")};

// Makes the dashboard's views loadable in `engine`: the sample's value type,
// and the `Dashboard` formatter every view prints its numbers with.
void installDashboardQml(QQmlEngine& engine);

} // namespace kelo::dashboard
