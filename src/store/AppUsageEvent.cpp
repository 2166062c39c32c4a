/*
 * Builds usage events stamped with the store clock's time and routes each setter through
 * assignStored with that property's change signal. setTimestamp first rounds the time through its
 * stored form.
 */
#include "store/AppUsageEvent.h"

#include "store/StoreClock.h"

namespace kelo::store {

AppUsageEvent::AppUsageEvent() : timestamp_(storeNow()) {}

AppUsageEvent::AppUsageEvent(QString bundleID, QString appName,
                             std::optional<QString> previousBundleID)
    : bundleID_(std::move(bundleID)), appName_(std::move(appName)), timestamp_(storeNow()),
      previousBundleID_(std::move(previousBundleID)) {}

void AppUsageEvent::setBundleID(const QString& id) {
    assignStored(bundleID_, id, &AppUsageEvent::bundleIDChanged);
}

void AppUsageEvent::setAppName(const QString& name) {
    assignStored(appName_, name, &AppUsageEvent::appNameChanged);
}

void AppUsageEvent::setTimestamp(const QDateTime& time) {
    // Rounding first means a time equal to the stored one at stored precision emits no change.
    const QDateTime stored = fromStored(toStored(time));
    assignStored(timestamp_, stored, &AppUsageEvent::timestampChanged);
}

void AppUsageEvent::setPreviousBundleID(const std::optional<QString>& id) {
    assignStored(previousBundleID_, id, &AppUsageEvent::previousBundleIDChanged);
}

} // namespace kelo::store
