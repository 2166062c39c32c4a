/*
 * Defines the dashboard's log category; by default only info and above are logged.
 */
#include "dashboard/DashboardLog.h"

Q_LOGGING_CATEGORY(lcDashboard, "kelo.dashboard", QtInfoMsg)
