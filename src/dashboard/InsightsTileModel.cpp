/*
 * Turns the insights service's usage for today and its pair suggestion into the Focus Today tile's
 * rows and sentence. Both properties share one changed signal, emitted when the service reports
 * new usage or a new suggestion and when the switcher keys change, so the view rereads both
 * together. Rows are built fresh at each read.
 */
#include "dashboard/InsightsTileModel.h"

#include "dashboard/DashboardFormat.h"

#include <QVariantMap>

#include <algorithm>

namespace kelo::dashboard {

InsightsTileModel::InsightsTileModel(WorkflowInsightsService& service, QObject* parent)
    : QObject(parent), service_(service) {
    connect(&service_, &WorkflowInsightsService::todayUsageChanged, this,
            &InsightsTileModel::changed);
    connect(&service_, &WorkflowInsightsService::suggestionChanged, this,
            &InsightsTileModel::changed);
}

QVariantList InsightsTileModel::rows() const {
    return rowsFor(service_.todayUsage());
}

QVariantList InsightsTileModel::rowsFor(const std::vector<AppUsage>& usage) {
    // Only the first kRows entries are shown; the list is taken to be sorted most minutes first,
    // so front() is the longest.
    const auto n = std::min<std::size_t>(usage.size(), kRows);
    QVariantList out;
    if (n == 0)
        return out;
    // The longest bar is full once it has a minute; shorter times keep their share.
    const double scale = std::max(usage.front().minutes, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        const AppUsage& u = usage[i];
        // With 30 and 12 minutes the bars are 1.0 and 0.4; a lone app with 0.5 minutes gets 0.5,
        // since the scale never drops below one.
        out.push_back(QVariantMap{{QStringLiteral("bundleID"), u.bundleID},
                                  {QStringLiteral("name"), u.name},
                                  {QStringLiteral("progress"), u.minutes / scale},
                                  {QStringLiteral("time"), formatMinutes(u.minutes)}});
    }
    return out;
}

QString InsightsTileModel::suggestionSentence(const PairSuggestion& s, const QString& keys) {
    return QStringLiteral("You've switched between %1 and %2 %3× today — try %4 to snap them "
                          "side by side.")
        .arg(s.firstName, s.secondName, QString::number(s.switches), keys);
}

QString InsightsTileModel::suggestionText() const {
    const auto& s = service_.suggestion();
    return s ? suggestionSentence(*s, switcherKeys_) : QString();
}

void InsightsTileModel::setSwitcherKeys(const QString& keys) {
    // The same keys emit nothing, so the view is not asked to reread without a change.
    if (keys == switcherKeys_)
        return;
    switcherKeys_ = keys;
    emit changed();
}

} // namespace kelo::dashboard
