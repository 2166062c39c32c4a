#pragma once

#include "dashboard/UsageInsights.h"

#include "platform/Applications.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kelo::store {
class StoreContext;
}

namespace kelo::dashboard {

// Keeps the log of application activations in the store and turns today's part
// of it into the minutes spent in each app and the pair of apps the user keeps
// switching between. Main thread only.
class WorkflowInsightsService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList todayUsage READ todayUsageList NOTIFY todayUsageChanged)
    Q_PROPERTY(QVariantMap suggestion READ suggestionMap NOTIFY suggestionChanged)
public:
    // `context` null: the shared store's, opened at first use. `apps` null: the
    // current platform's.
    explicit WorkflowInsightsService(store::StoreContext* context = nullptr,
                                     platform::Applications* apps = nullptr,
                                     QObject* parent = nullptr);

    static WorkflowInsightsService& shared();

    // Appends one usage event for the activated app; the published figures
    // change only at the next refresh.
    void recordActivation(const platform::RunningApp& app);
    // Recomputes today's usage and the suggestion from the store.
    void refresh();
    // Deletes the events older than 14 days; saves only when it deleted some.
    void pruneOldEvents();

    const std::vector<AppUsage>& todayUsage() const { return todayUsage_; }
    const std::optional<PairSuggestion>& suggestion() const { return suggestion_; }
    const std::optional<QString>& lastBundleID() const { return lastBundleID_; }

    // A display name for an app identifier: a running app's name, else the
    // identifier itself.
    QString appName(const QString& bundleID);

    QVariantList todayUsageList() const;
    QVariantMap suggestionMap() const;

signals:
    void todayUsageChanged();
    void suggestionChanged();
    void lastBundleIDChanged();

private:
    store::StoreContext& context() const;
    platform::Applications& apps() const;

    store::StoreContext* context_;
    platform::Applications* apps_;
    std::vector<AppUsage> todayUsage_;
    std::optional<PairSuggestion> suggestion_;
    std::optional<QString> lastBundleID_;
};

} // namespace kelo::dashboard
