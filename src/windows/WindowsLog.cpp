/*
 * Defines the windows log category, showing warnings and worse by default.
 */
#include "windows/WindowsLog.h"

Q_LOGGING_CATEGORY(lcWindows, "kelo.windows", QtWarningMsg)
