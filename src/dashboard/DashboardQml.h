#pragma once

#include "platform/Scheduler.h"

#include <QQmlEngine>
#include <QUrl>

namespace kelo::dashboard {

// The dashboard's root view.
inline const QUrl kStatusPopoverViewUrl{
    QStringLiteral("qrc:/qt-project.org/imports/Kelo/Dashboard/StatusPopoverView.qml")};

// Makes the dashboard's views loadable in `engine`: the module Kelo.Dashboard's
// types (the `Dashboard` formatter every view prints its numbers with among
// them), the sample's value type, and `Motion`, the clock their moving values
// (AnimatedValue) step on, which they find in their context.
void installDashboardQml(QQmlEngine& engine, platform::Scheduler& scheduler);

} // namespace kelo::dashboard
