#pragma once

#include "platform/Scheduler.h"

#include <QQmlContext>
#include <QUrl>

namespace kelo::dashboard {

// The dashboard's root view.
inline const QUrl kStatusPopoverViewUrl{
    QStringLiteral("qrc:/kelo/dashboard/qml/StatusPopoverView.qml")};

// Makes the dashboard's views loadable in `context` (and the contexts made
// under it): the sample's value type, the `Dashboard` formatter every view
// prints its numbers with, and `Motion`, the clock their moving values step on
// (AnimatedValue, in Kelo.Dashboard). Once per context; both live as long as it.
// The popover's own context, not the engine's root: the engine is shared by
// every view of the program, and the clock belongs to one scheduler.
void installDashboardQml(QQmlContext& context, platform::Scheduler& scheduler);

} // namespace kelo::dashboard
