#include "dashboard/DashboardQml.h"

#include "dashboard/AnimatedValue.h"
#include "dashboard/DashboardFormatter.h"
#include "dashboard/MotionClock.h"
#include "dashboard/SystemStatus.h"

#include <QQmlContext>

namespace kelo::dashboard {

void installDashboardQml(QQmlEngine& engine, platform::Scheduler& scheduler) {
    qRegisterMetaType<SystemStatus>();
    qmlRegisterType<AnimatedValue>("Kelo.Dashboard", 1, 0, "AnimatedValue");
    if (engine.rootContext()->contextProperty(QStringLiteral("Dashboard")).isValid())
        return;
    engine.rootContext()->setContextProperty(QStringLiteral("Dashboard"),
                                             new DashboardFormatter(&engine));
    engine.rootContext()->setContextProperty(QStringLiteral("Motion"),
                                             new MotionClock(scheduler, &engine));
}

} // namespace kelo::dashboard
