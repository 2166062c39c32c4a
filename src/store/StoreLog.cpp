/*
 * Defines the store's logging category, named kelo.store.
 */
#include "store/StoreLog.h"

Q_LOGGING_CATEGORY(lcStore, "kelo.store")
