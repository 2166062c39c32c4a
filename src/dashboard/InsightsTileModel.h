#pragma once

#include "dashboard/WorkflowInsightsService.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kelo::dashboard {

// What the "Focus Today" tile shows: the three apps used longest today, each
// with its bar's share of the longest and its time, and the side-by-side
// suggestion naming the switcher's current key combination. It follows the
// insights service, which refreshes when the popover opens.
class InsightsTileModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the tile's model")
    // [{bundleID, name, progress, time}], at most three.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // Empty without a suggestion.
    Q_PROPERTY(QString suggestionText READ suggestionText NOTIFY changed)
public:
    static constexpr int kRows = 3;

    explicit InsightsTileModel(WorkflowInsightsService& service, QObject* parent = nullptr);

    QVariantList rows() const;
    QString suggestionText() const;

    // The switcher's combination in display form ("Ctrl+Alt+Super+Space").
    QString switcherKeys() const { return switcherKeys_; }
    void setSwitcherKeys(const QString& keys);

    // The rows for a usage list, most minutes first.
    static QVariantList rowsFor(const std::vector<AppUsage>& usage);
    static QString suggestionSentence(const PairSuggestion& s, const QString& keys);

signals:
    void changed();

private:
    WorkflowInsightsService& service_;
    QString switcherKeys_;
};

} // namespace kelo::dashboard
