#pragma once

#include "platform/Geometry.h"
#include "platform/WindowSystem.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::dragsnap {

// The model of the "Align next to…" picker: the windows a moved window can be
// placed beside, the query typed during the drag and the selection among the
// matching windows. Main thread only.
class DragTargetPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the picker's state")
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(qint64 selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool userDidInteract READ userDidInteract NOTIFY userDidInteractChanged)
    Q_PROPERTY(QVariantList candidates READ candidateList NOTIFY candidatesChanged)
    // What the view draws: the first six matching windows, each a map with
    // windowID, pid, appName, title and selected.
    Q_PROPERTY(QVariantList visibleRows READ visibleRows NOTIFY rowsChanged)
public:
    struct Candidate {
        platform::WindowId windowID = 0;
        platform::Pid pid = 0;
        QString appName;
        QString title;
        Rect bounds; // top-left coordinates
        friend bool operator==(const Candidate&, const Candidate&) = default;
    };

    static constexpr int maxVisibleRows = 6;

    explicit DragTargetPickerState(QObject* parent = nullptr);

    const std::vector<Candidate>& candidates() const { return candidates_; }
    // Replaces the list; always notifies. After the user has picked, the picked
    // window stays selected wherever it now sits in the list.
    void setCandidates(std::vector<Candidate> candidates);

    QString searchText() const { return searchText_; }
    qint64 selectedIndex() const { return selectedIndex_; }
    bool userDidInteract() const { return userDidInteract_; }

    std::vector<Candidate> filteredCandidates() const;
    std::optional<Candidate> selectedCandidate() const;
    std::vector<Candidate> visibleCandidates() const;

    void updateOrder(Point cursor);
    void moveSelection(std::int64_t delta);
    void appendSearchText(const QString& text);
    void deleteBackward();
    void reset();

    QVariantList candidateList() const;
    QVariantList visibleRows() const;

signals:
    void candidatesChanged();
    void searchTextChanged();
    void selectedIndexChanged();
    void userDidInteractChanged();
    void rowsChanged();

private:
    void setSelectedIndex(qint64 index);
    void setUserDidInteract(bool value);
    void setSearchTextAlways(const QString& text);

    std::vector<Candidate> candidates_;
    QString searchText_;
    qint64 selectedIndex_ = 0;
    bool userDidInteract_ = false;
};

} // namespace kelo::dragsnap
