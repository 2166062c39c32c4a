#include "dashboard/DashboardQml.h"

#include "dashboard/AnimatedValue.h"
#include "dashboard/DashboardFormatter.h"
#include "dashboard/MotionClock.h"
#include "dashboard/SystemStatus.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace kelo::dashboard {

void installDashboardQml(QQmlContext& context, platform::Scheduler& scheduler) {
    qRegisterMetaType<SystemStatus>();
    qmlRegisterType<AnimatedValue>("Kelo.Dashboard", 1, 0, "AnimatedValue");
    context.setContextProperty(QStringLiteral("Dashboard"), new DashboardFormatter(&context));
    context.setContextProperty(QStringLiteral("Motion"), new MotionClock(scheduler, &context));
}

} // namespace kelo::dashboard
