/*
 * Logs each application activation as a store event that also names the previously activated app,
 * and builds today's figures from those events. recordActivation only writes; refresh reads
 * today's events, runs both UsageInsights computations and publishes each result only when it
 * differs from the stored one. A null context or apps resolves to the shared store or current
 * platform on every call. pruneOldEvents takes from the store whatever it reports as prunable and
 * saves once.
 */
#include "dashboard/WorkflowInsightsService.h"

#include "dashboard/DashboardLogText.h"

#include "store/Persistence.h"
#include "store/StoreClock.h"

#include "platform/Platform.h"

#include <QLoggingCategory>
#include <QVariantMap>

namespace kelo::dashboard {

namespace {
Q_LOGGING_CATEGORY(lcInsights, "kelo.dashboard.insights", QtWarningMsg)
} // namespace

WorkflowInsightsService::WorkflowInsightsService(store::StoreContext* context,
                                                 platform::Applications* apps, QObject* parent)
    : QObject(parent), context_(context), apps_(apps) {}

WorkflowInsightsService& WorkflowInsightsService::shared() {
    // Created on first use with null context and apps, so it always uses the shared store and the
    // current platform, and it is never deleted.
    static auto* instance = new WorkflowInsightsService();
    return *instance;
}

store::StoreContext& WorkflowInsightsService::context() const {
    return context_ ? *context_ : store::Persistence::shared().context();
}

platform::Applications& WorkflowInsightsService::apps() const {
    return apps_ ? *apps_ : platform::Platform::current().applications();
}

void WorkflowInsightsService::recordActivation(const platform::RunningApp& app) {
    if (app.bundleId.isEmpty())
        return;
    // An app without a name is stored under its identifier.
    const QString name = app.name.isEmpty() ? app.bundleId : app.name;
    auto& ctx = context();
    // Built before lastBundleID_ is updated, so the event records the app switched away from. The
    // first activation has none. Reactivating the same app stores its own identifier, which
    // computeSuggestion skips.
    auto event = std::make_unique<store::AppUsageEvent>(app.bundleId, name, lastBundleID_);
    event->setTimestamp(ctx.now());
    if (lastBundleID_ != app.bundleId) {
        lastBundleID_ = app.bundleId;
        emit lastBundleIDChanged();
    }
    ctx.insert(std::move(event));
    // A failed save keeps the event for the next one and is reported by the store.
    ctx.save();
    qCDebug(lcInsights).noquote() << logtext::kUsageEvent << app.bundleId;
}

void WorkflowInsightsService::refresh() {
    auto& ctx = context();
    std::vector<UsageRecord> records;
    for (const store::AppUsageEvent* e : ctx.fetchTodaysUsageEvents())
        records.push_back(
            {e->bundleID(), e->appName(), store::toStored(e->timestamp()), e->previousBundleID()});
    // Now is converted the same way as the event timestamps, so the last activation's gap is
    // measured in matching units.
    auto usage = UsageInsights::computeTodayUsage(records, store::toStored(ctx.now()));
    auto pair = UsageInsights::computeSuggestion(records,
                                                 [this](const QString& id) { return appName(id); });
    // Comparing first avoids a change signal when a refresh finds the same figures.
    if (usage != todayUsage_) {
        todayUsage_ = std::move(usage);
        // The name list is built only when debug output for this category is on.
        if (lcInsights().isDebugEnabled()) {
            QStringList names;
            for (const AppUsage& u : todayUsage_)
                names << u.name;
            qCDebug(lcInsights).noquote() << "today's apps:" << names.join(QStringLiteral(", "));
        }
        emit todayUsageChanged();
    }
    if (pair != suggestion_) {
        suggestion_ = std::move(pair);
        emit suggestionChanged();
    }
}

void WorkflowInsightsService::pruneOldEvents() {
    auto& ctx = context();
    const auto old = ctx.fetchUsageEventsToPrune();
    // Nothing to delete means no save.
    if (old.isEmpty())
        return;
    for (store::AppUsageEvent* e : old)
        ctx.remove(e);
    ctx.save();
    qCDebug(lcInsights) << "pruned" << old.size() << "usage events";
}

QString WorkflowInsightsService::appName(const QString& bundleID) {
    // The first running app with this identifier and a non-empty name wins.
    for (const auto& a : apps().runningApps())
        if (a.bundleId == bundleID && !a.name.isEmpty())
            return a.name;
    return bundleID;
}

QVariantList WorkflowInsightsService::todayUsageList() const {
    QVariantList out;
    for (const AppUsage& u : todayUsage_)
        out.append(QVariantMap{{QStringLiteral("bundleID"), u.bundleID},
                               {QStringLiteral("name"), u.name},
                               {QStringLiteral("minutes"), u.minutes}});
    return out;
}

QVariantMap WorkflowInsightsService::suggestionMap() const {
    // With no suggestion, QML sees an empty map.
    if (!suggestion_)
        return {};
    return {{QStringLiteral("firstName"), suggestion_->firstName},
            {QStringLiteral("secondName"), suggestion_->secondName},
            {QStringLiteral("switches"), qint64(suggestion_->switches)}};
}

} // namespace kelo::dashboard
