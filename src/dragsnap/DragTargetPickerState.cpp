/*
 * Holds the picker's candidate windows, the typed query and the selected index, and turns them
 * into the rows the QML view draws. Filtering and ranking are recomputed from candidates_ and
 * searchText_ on every read, not cached, so selectedIndex_ always counts into the filtered list of
 * the moment. Before the user types or steps, updateOrder ranks by cursor distance; after that,
 * setCandidates keeps the picked window selected by its id. Each change has its own signal, and
 * the three that alter the rows also raise rowsChanged.
 */
#include "dragsnap/DragTargetPickerState.h"

#include "ui/FuzzyScore.h"

#include <QTextBoundaryFinder>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace kelo::dragsnap {

namespace {

// Bounds are left out of the map, and the window id is widened to qulonglong for QVariant.
QVariantMap toMap(const DragTargetPickerState::Candidate& c) {
    return {{"windowID", static_cast<qulonglong>(c.windowID)},
            {"pid", c.pid},
            {"appName", c.appName},
            {"title", c.title}};
}

} // namespace

DragTargetPickerState::DragTargetPickerState(QObject* parent) : QObject(parent) {
    // Every change that can alter what the rows show redraws them.
    connect(this, &DragTargetPickerState::candidatesChanged, this,
            &DragTargetPickerState::rowsChanged);
    connect(this, &DragTargetPickerState::searchTextChanged, this,
            &DragTargetPickerState::rowsChanged);
    connect(this, &DragTargetPickerState::selectedIndexChanged, this,
            &DragTargetPickerState::rowsChanged);
}

void DragTargetPickerState::setCandidates(std::vector<Candidate> candidates) {
    // The picked window is remembered by id, not index, because the new list may order or filter
    // it differently; before any interaction nothing is remembered.
    std::optional<platform::WindowId> picked;
    if (userDidInteract_)
        if (auto c = selectedCandidate())
            picked = c->windowID;
    candidates_ = std::move(candidates);
    emit candidatesChanged();
    if (!picked)
        return;
    // If the picked window is not among the new filtered rows, selectedIndex_ stays unchanged, and
    // selectedCandidate falls back to the first row when it is out of range.
    const auto filtered = filteredCandidates();
    for (std::size_t i = 0; i < filtered.size(); ++i)
        if (filtered[i].windowID == *picked) {
            setSelectedIndex(static_cast<qint64>(i));
            return;
        }
}

std::vector<DragTargetPickerState::Candidate> DragTargetPickerState::filteredCandidates() const {
    const QString query = ui::trimmedQuery(searchText_);
    if (query.isEmpty())
        return candidates_;
    // Each candidate is scored by the better of app name and title, and one matching neither is
    // dropped. The stable sort puts higher scores first and keeps equal scores in their current
    // order, so the distance order from updateOrder breaks ties.
    std::vector<std::pair<std::int64_t, Candidate>> scored;
    for (const auto& c : candidates_) {
        auto byName = ui::fuzzyScore(query, c.appName);
        auto byTitle = ui::fuzzyScore(query, c.title);
        if (!byName && !byTitle)
            continue;
        scored.emplace_back(std::max(byName.value_or(INT64_MIN), byTitle.value_or(INT64_MIN)), c);
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Candidate> out;
    out.reserve(scored.size());
    for (auto& [score, c] : scored)
        out.push_back(std::move(c));
    return out;
}

std::optional<DragTargetPickerState::Candidate> DragTargetPickerState::selectedCandidate() const {
    const auto filtered = filteredCandidates();
    if (filtered.empty())
        return std::nullopt;
    // An index past the end, such as 4 when a query leaves two rows, selects the first row rather
    // than nothing.
    if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<qint64>(filtered.size()))
        return filtered[static_cast<std::size_t>(selectedIndex_)];
    return filtered.front();
}

std::vector<DragTargetPickerState::Candidate> DragTargetPickerState::visibleCandidates() const {
    auto filtered = filteredCandidates();
    if (filtered.size() > maxVisibleRows)
        filtered.resize(maxVisibleRows);
    return filtered;
}

void DragTargetPickerState::updateOrder(Point cursor) {
    // Only the automatic order before any interaction is changed; once the user types or steps,
    // the list no longer jumps under them.
    if (userDidInteract_ || candidates_.empty())
        return;
    auto distance = [cursor](const Candidate& c) {
        return std::hypot(c.bounds.midX() - cursor.x, c.bounds.midY() - cursor.y);
    };
    // Nearest window centre comes first. With the cursor at (0,0), centres at (6,8) and (3,4) are
    // 10 and 5 away, so the second comes first.
    std::stable_sort(
        candidates_.begin(), candidates_.end(),
        [&](const Candidate& a, const Candidate& b) { return distance(a) < distance(b); });
    emit candidatesChanged();
    setSelectedIndex(0);
}

void DragTargetPickerState::moveSelection(std::int64_t delta) {
    setUserDidInteract(true);
    const auto n = static_cast<std::int64_t>(filteredCandidates().size());
    if (n == 0)
        return;
    // Brings an index that has left the list back into it before moving; the
    // remainders keep any delta in range.
    const std::int64_t base = ((selectedIndex_ % n) + n) % n;
    // With three rows, index 2 and delta -4: (2-4)%3 is -2 in C++, adding 3 gives 1, so the
    // selection lands on row 1.
    setSelectedIndex((((base + delta) % n) + n) % n);
}

void DragTargetPickerState::appendSearchText(const QString& text) {
    setUserDidInteract(true);
    setSearchTextAlways(searchText_ + text);
    // Every keystroke reselects the best match.
    setSelectedIndex(0);
}

void DragTargetPickerState::deleteBackward() {
    if (searchText_.isEmpty())
        return;
    setUserDidInteract(true);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, searchText_);
    finder.toEnd();
    // Cuts back to the last grapheme boundary, so a letter and its combining accent go together; a
    // negative result is clamped to 0, which clears the text.
    qsizetype cut = finder.toPreviousBoundary();
    setSearchTextAlways(searchText_.left(std::max<qsizetype>(cut, 0)));
    setSelectedIndex(0);
}

void DragTargetPickerState::reset() {
    candidates_.clear();
    // Candidates always notify. The query notifies only if it had text, and the index only if it
    // was not already 0.
    emit candidatesChanged();
    if (!searchText_.isEmpty()) {
        searchText_.clear();
        emit searchTextChanged();
    }
    setSelectedIndex(0);
    setUserDidInteract(false);
}

QVariantList DragTargetPickerState::candidateList() const {
    QVariantList out;
    for (const auto& c : candidates_)
        out.append(toMap(c));
    return out;
}

QVariantList DragTargetPickerState::visibleRows() const {
    const auto selected = selectedCandidate();
    QVariantList out;
    for (const auto& c : visibleCandidates()) {
        QVariantMap row = toMap(c);
        // Selection is matched by window id, not position, because the visible rows are only a
        // prefix of the filtered list.
        row.insert("selected", selected && selected->windowID == c.windowID);
        out.append(row);
    }
    return out;
}

void DragTargetPickerState::setSelectedIndex(qint64 index) {
    // Notifies only on a change, so an unchanged index causes no row redraw through the
    // rowsChanged connection.
    if (selectedIndex_ == index)
        return;
    selectedIndex_ = index;
    emit selectedIndexChanged();
}

void DragTargetPickerState::setUserDidInteract(bool value) {
    if (userDidInteract_ == value)
        return;
    userDidInteract_ = value;
    emit userDidInteractChanged();
}

// Unlike the other setters, this notifies even when the text is unchanged, so appending an empty
// string still redraws.
void DragTargetPickerState::setSearchTextAlways(const QString& text) {
    searchText_ = text;
    emit searchTextChanged();
}

} // namespace kelo::dragsnap
