/*
 * Declares one application-activation record for the store: the bundle ID, the app name, when it
 * happened and the bundle that was active before it. Each property has its own change signal,
 * emitted by the setters. QML reads previousBundleID through previousBundleIDOrEmpty, so an absent
 * ID and an empty one look the same there. That property has no WRITE, so it is set only from C++.
 * StoreContext is a friend and may reach the private members.
 */
#pragma once

#include "store/StoreObject.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelo::store {

// One activation of an application; all events form one flat log.
class AppUsageEvent final : public StoreObject {
    Q_OBJECT
    Q_PROPERTY(QString bundleID READ bundleID WRITE setBundleID NOTIFY bundleIDChanged)
    Q_PROPERTY(QString appName READ appName WRITE setAppName NOTIFY appNameChanged)
    Q_PROPERTY(QDateTime timestamp READ timestamp WRITE setTimestamp NOTIFY timestampChanged)
    Q_PROPERTY(QString previousBundleID READ previousBundleIDOrEmpty NOTIFY previousBundleIDChanged)
public:
    // Even default construction stamps the timestamp with the current store time.
    AppUsageEvent();
    AppUsageEvent(QString bundleID, QString appName, std::optional<QString> previousBundleID);

    QString bundleID() const { return bundleID_; }
    void setBundleID(const QString& id);
    QString appName() const { return appName_; }
    void setAppName(const QString& name);
    QDateTime timestamp() const { return timestamp_; }
    void setTimestamp(const QDateTime& time);
    const std::optional<QString>& previousBundleID() const { return previousBundleID_; }
    void setPreviousBundleID(const std::optional<QString>& id);

signals:
    void bundleIDChanged();
    void appNameChanged();
    void timestampChanged();
    void previousBundleIDChanged();

private:
    friend class StoreContext;
    QString previousBundleIDOrEmpty() const { return previousBundleID_.value_or(QString()); }

    QString bundleID_;
    QString appName_;
    QDateTime timestamp_;
    std::optional<QString> previousBundleID_;
};

} // namespace kelo::store
