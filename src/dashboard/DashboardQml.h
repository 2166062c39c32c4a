#pragma once

#include "platform/Scheduler.h"

#include <QQmlContext>
#include <QUrl>

namespace kelo::dashboard {

// The dashboard's root view, in the QML module Kelo.Dashboard.
QUrl statusPopoverViewUrl();

// Makes the dashboard's views loadable in `context` (and the contexts made
// under it): the module Kelo.Dashboard's types (the `Dashboard` formatter
// every view prints its numbers with among them), the sample's value type, and
// `Motion`, the clock their moving values (AnimatedValue) step on, which they
// find in their context. Once per context; the clock lives as long as it. The
// popover's own context, not the engine's root: the engine is shared by every
// view of the program, and the clock belongs to one scheduler.
void installDashboardQml(QQmlContext& context, platform::Scheduler& scheduler);

} // namespace kelo::dashboard
