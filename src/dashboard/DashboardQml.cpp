/*
 * Points at the dashboard's root view and readies a QML context for its views: it registers the
 * sample's value type and gives the context its motion clock.
 */
#include "dashboard/DashboardQml.h"

#include "dashboard/MotionClock.h"
#include "dashboard/QmlModuleViews.h"
#include "dashboard/SystemStatus.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace kelo::dashboard {

QUrl statusPopoverViewUrl() {
    return qmlModuleView(QStringLiteral("StatusPopoverView.qml"));
}

void installDashboardQml(QQmlContext& context, platform::Scheduler& scheduler) {
    qRegisterMetaType<SystemStatus>();
    // Parented to the context, so the clock is deleted with it.
    context.setContextProperty(MotionClock::kContextName, new MotionClock(scheduler, &context));
}

} // namespace kelo::dashboard
