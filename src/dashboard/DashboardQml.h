#pragma once

#include "platform/Scheduler.h"

#include <QQmlEngine>
#include <QUrl>

namespace kelo::dashboard {

// The dashboard's root view.
inline const QUrl kStatusPopoverViewUrl{
    QStringLiteral("qrc:/kelo/dashboard/qml/StatusPopoverView.qml")};

// Makes the dashboard's views loadable in `engine`: the sample's value type,
// the `Dashboard` formatter every view prints its numbers with, and `Motion`,
// the clock their moving values step on (AnimatedValue, in Kelo.Dashboard).
void installDashboardQml(QQmlEngine& engine, platform::Scheduler& scheduler);

} // namespace kelo::dashboard
