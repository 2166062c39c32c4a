#pragma once

#include <QLoggingCategory>

// What the dashboard shows, at debug level: enable with
// QT_LOGGING_RULES="kelo.dashboard.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDashboard)
