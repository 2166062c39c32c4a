/*
 * Defines the kelo.switching log category; by default only warnings and above print.
 */
#include "switching/SwitchingLog.h"

Q_LOGGING_CATEGORY(lcSwitching, "kelo.switching", QtWarningMsg)
