#include "dashboard/DashboardQml.h"

#include "dashboard/DashboardFormatter.h"
#include "dashboard/SystemStatus.h"

#include <QQmlContext>

namespace kelo::dashboard {

void installDashboardQml(QQmlEngine& engine) {
    qRegisterMetaType<SystemStatus>();
    if (engine.rootContext()->contextProperty(QStringLiteral("Dashboard")).isValid())
        return;
    engine.rootContext()->setContextProperty(QStringLiteral("Dashboard"),
                                             new DashboardFormatter(&engine));
}

} // namespace kelo::dashboard
