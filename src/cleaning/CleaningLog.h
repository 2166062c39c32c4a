/*
 * Declares the kelo.cleaning logging category shared by the cleaning-mode sources.
 */
#pragma once

#include <QLoggingCategory>

namespace kelo::cleaning {
Q_DECLARE_LOGGING_CATEGORY(lcCleaning)
}
