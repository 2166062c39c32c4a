#include "dashboard/DashboardQml.h"

#include "dashboard/MotionClock.h"
#include "dashboard/SystemStatus.h"

#include <QQmlContext>
#include <QQmlEngine>

// The registration of the module's C++ types, made by the build. A static
// library keeps an object file only when something refers to it, so the views'
// setup refers to this.
void qml_register_types_Kelo_Dashboard();

namespace kelo::dashboard {

void installDashboardQml(QQmlContext& context, platform::Scheduler& scheduler) {
    volatile auto registration = &qml_register_types_Kelo_Dashboard;
    Q_UNUSED(registration);
    qRegisterMetaType<SystemStatus>();
    context.setContextProperty(MotionClock::kContextName, new MotionClock(scheduler, &context));
}

} // namespace kelo::dashboard
