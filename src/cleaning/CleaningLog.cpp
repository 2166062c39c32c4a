/*
 * Defines the kelo.cleaning logging category that cleaning mode writes to.
 */
#include "cleaning/CleaningLog.h"

namespace kelo::cleaning {
Q_LOGGING_CATEGORY(lcCleaning, "kelo.cleaning")
}
