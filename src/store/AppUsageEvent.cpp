#include "store/AppUsageEvent.h"

#include "store/StoreClock.h"

namespace kelo::store {

AppUsageEvent::AppUsageEvent() : timestamp_(storeNow()) {}

AppUsageEvent::AppUsageEvent(QString bundleID, QString appName,
                             std::optional<QString> previousBundleID)
    : bundleID_(std::move(bundleID)), appName_(std::move(appName)), timestamp_(storeNow()),
      previousBundleID_(std::move(previousBundleID)) {}

void AppUsageEvent::setBundleID(const QString& id) {
    if (bundleID_ == id)
        return;
    bundleID_ = id;
    storedPropertyChanged();
    emit bundleIDChanged();
}

void AppUsageEvent::setAppName(const QString& name) {
    if (appName_ == name)
        return;
    appName_ = name;
    storedPropertyChanged();
    emit appNameChanged();
}

void AppUsageEvent::setTimestamp(const QDateTime& time) {
    const QDateTime stored = fromStored(toStored(time));
    if (timestamp_ == stored)
        return;
    timestamp_ = stored;
    storedPropertyChanged();
    emit timestampChanged();
}

void AppUsageEvent::setPreviousBundleID(const std::optional<QString>& id) {
    if (previousBundleID_ == id)
        return;
    previousBundleID_ = id;
    storedPropertyChanged();
    emit previousBundleIDChanged();
}

} // namespace kelo::store
