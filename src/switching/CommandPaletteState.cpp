/*
 * Builds the command palette's model. refresh() lists the windows, groups them by process and
 * orders the groups with the switcher's running recent apps first, then every other process in the
 * order its first window was met. filteredGroups() narrows that listing by the fuzzy query and
 * caches the result per query and listing number, so the selection methods and visibleGroups()
 * share one computation. The selection is a (group, row) pair into the filtered groups:
 * moveSelection wraps across groups, clampSelection pulls it back into range, and selectedWindow
 * returns nothing when it is out of range. Each setter emits only on a real change.
 */
#include "switching/CommandPaletteState.h"

#include "ui/FuzzyScore.h"
#include "windows/WindowManagerService.h"

#include <QVariantMap>

#include <algorithm>
#include <unordered_map>

namespace kelo::switching {

using platform::Pid;
using windows::WindowInfo;

namespace {

// Keeps the higher of two optional scores, or whichever one is present, and is empty only when
// neither matched; e.g. better(nullopt, 40) and better(30, 40) both give 40.
std::optional<std::int64_t> better(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
    if (a && b)
        return std::max(*a, *b);
    return a ? a : b;
}

} // namespace

CommandPaletteState::CommandPaletteState(platform::Platform* platform, HUDState* hud,
                                         QObject* parent)
    : QObject(parent), platform_(platform), hud_(hud) {
    // Each of these four signals also emits viewChanged, the notify signal of visibleGroups, so
    // the view rereads its rows after any edit to the query, the selection or the listing.
    for (auto changed :
         {&CommandPaletteState::searchTextChanged, &CommandPaletteState::groupIndexChanged,
          &CommandPaletteState::rowIndexChanged, &CommandPaletteState::allGroupsChanged})
        connect(this, changed, this, &CommandPaletteState::viewChanged);
}

CommandPaletteState& CommandPaletteState::shared() {
    // Created on first use and never deleted, so the returned reference stays valid for the whole
    // run.
    static auto* instance = new CommandPaletteState();
    return *instance;
}

platform::Platform& CommandPaletteState::platform() const {
    return platform_ ? *platform_ : platform::Platform::current();
}

HUDState& CommandPaletteState::hud() const {
    return hud_ ? *hud_ : HUDState::shared();
}

void CommandPaletteState::refresh() {
    auto listed = windows::WindowManagerService(&platform()).listWindows(&icons_);

    // Grouped by process, in the order each process was first met.
    std::vector<Pid> firstSeen;
    std::unordered_map<Pid, std::vector<WindowInfo>> byPid;
    for (auto& w : listed) {
        // try_emplace reports whether the pid is new, which records the order in which processes
        // are first met without a second lookup.
        auto [it, fresh] = byPid.try_emplace(w.pid);
        if (fresh)
            firstSeen.push_back(w.pid);
        it->second.push_back(std::move(w));
    }

    std::vector<Pid> order;
    // Recent apps lead in their recency order, but only those still running, with at least one
    // listed window and not already placed, so a pid that appears twice among the recent apps is
    // placed once.
    for (const auto& app : hud().recentApps())
        if (!hud().isTerminated(app) && byPid.count(app.pid) &&
            std::find(order.begin(), order.end(), app.pid) == order.end())
            order.push_back(app.pid);
    // Every other process follows in first-seen order; e.g. recent apps [B, D] with windows met as
    // A, B, C give B, A, C, since D has no window.
    for (Pid pid : firstSeen)
        if (std::find(order.begin(), order.end(), pid) == order.end())
            order.push_back(pid);

    std::vector<AppGroup> groups;
    groups.reserve(order.size());
    for (Pid pid : order) {
        // Every pid in order has a non-empty vector in byPid, so front() is valid; the windows are
        // moved out because byPid is not read again.
        auto& windows = byPid[pid];
        AppGroup g;
        g.id = pid;
        g.appName = windows.front().appName;
        // The listing already gives each window the running application's
        // icon, and the window's own where the application has none.
        g.icon = windows.front().icon;
        g.windows = std::move(windows);
        groups.push_back(std::move(g));
    }
    // Setting the groups first bumps the listing number, so the cached filter is recomputed; then
    // the query and the selection reset.
    setAllGroups(std::move(groups));
    setSearchText(QString());
    setGroupIndex(0);
    setRowIndex(0);
}

void CommandPaletteState::setAllGroups(std::vector<AppGroup> groups) {
    allGroups_ = std::move(groups);
    // The number changes on every call, even for identical groups, and this alone invalidates both
    // the filter cache and the prepared texts.
    ++listing_;
    emit allGroupsChanged();
}

const std::vector<AppGroup>& CommandPaletteState::filteredGroups() const {
    // The cache holds while neither the listing nor the raw query has changed; filteredValid_
    // covers the first call, when both numbers still start at zero.
    if (filteredValid_ && filteredListing_ == listing_ && filteredQuery_ == searchText_)
        return filtered_;
    filteredValid_ = true;
    filteredListing_ = listing_;
    filteredQuery_ = searchText_;
    // The cache key is the untrimmed text, while matching uses the trimmed query; a blank query
    // keeps every group and window in listing order.
    const QString query = ui::trimmedQuery(searchText_);
    if (query.isEmpty()) {
        filtered_ = allGroups_;
        return filtered_;
    }
    // Prepared texts depend only on the listing, so they are rebuilt once per refresh and reused
    // on every keystroke; prepared_ is indexed in step with allGroups_.
    if (preparedListing_ != listing_) {
        prepared_.clear();
        prepared_.reserve(allGroups_.size());
        for (const AppGroup& g : allGroups_) {
            PreparedGroup pg{ui::FuzzyText(g.appName), {}};
            pg.titles.reserve(g.windows.size());
            for (const WindowInfo& w : g.windows)
                pg.titles.emplace_back(w.windowTitle);
            prepared_.push_back(std::move(pg));
        }
        preparedListing_ = listing_;
    }
    const ui::FuzzyQuery fuzzy(query);
    filtered_.clear();
    struct Scored {
        std::int64_t score;
        const WindowInfo* window;
    };
    std::vector<Scored> scored;
    for (std::size_t gi = 0; gi < allGroups_.size(); ++gi) {
        const AppGroup& g = allGroups_[gi];
        const PreparedGroup& pg = prepared_[gi];
        // The group's name scores the same for each of its windows.
        const auto byName = fuzzy.score(pg.name);
        scored.clear();
        for (std::size_t wi = 0; wi < g.windows.size(); ++wi) {
            // A window matches when its app name or its title does, and it takes the better of the
            // two scores; e.g. a name score of 10 and a title score of 25 give 25, and a window
            // that matches neither is left out.
            if (auto s = better(byName, fuzzy.score(pg.titles[wi])))
                scored.push_back({*s, &g.windows[wi]});
        }
        // Groups with no matching window are dropped, so filtered group indexes need not equal
        // allGroups_ indexes.
        if (scored.empty())
            continue;
        // stable_sort keeps listing order among equal scores; the groups themselves are not
        // resorted and keep palette order.
        std::stable_sort(scored.begin(), scored.end(),
                         [](const Scored& a, const Scored& b) { return a.score > b.score; });
        AppGroup kept{g.id, g.appName, g.icon, {}};
        kept.windows.reserve(scored.size());
        // The Scored pointers point into allGroups_ and are used only here; the kept windows are
        // copies.
        for (const Scored& s : scored)
            kept.windows.push_back(*s.window);
        filtered_.push_back(std::move(kept));
    }
    return filtered_;
}

// An out-of-range group resets the selection to the first row of the first group without moving
// it.
void CommandPaletteState::moveSelection(int delta) {
    const auto& groups = filteredGroups();
    const auto n = qint64(groups.size());
    if (n == 0)
        return;
    if (groupIndex_ < 0 || groupIndex_ >= n) {
        setGroupIndex(0);
        setRowIndex(0);
        return;
    }
    qint64 g = groupIndex_;
    // Only one boundary step is handled; e.g. with groups of 3 and 2 windows, row 2 of group 0
    // plus 1 gives row 0 of group 1, and row 0 of group 0 minus 1 wraps to row 1 of group 1.
    qint64 r = rowIndex_ + delta;
    if (r < 0) {
        g = (g - 1 + n) % n;
        r = qint64(groups[std::size_t(g)].windows.size()) - 1;
    } else if (r >= qint64(groups[std::size_t(g)].windows.size())) {
        r = 0;
        g = (g + 1) % n;
    }
    setGroupIndex(g);
    // The max keeps the row at zero when the target group has no windows, where size minus one
    // would give -1.
    setRowIndex(std::max<qint64>(r, 0));
}

// Keeps the nearest valid group and row after the filtered groups change; e.g. group 4 over three
// groups becomes 2, with its row clamped to that group's size, and with no groups both indexes
// become zero.
void CommandPaletteState::clampSelection() {
    const auto& groups = filteredGroups();
    const auto n = qint64(groups.size());
    setGroupIndex(n == 0 ? 0 : std::clamp<qint64>(groupIndex_, 0, n - 1));
    if (groupIndex_ >= 0 && groupIndex_ < n && !groups[std::size_t(groupIndex_)].windows.empty())
        setRowIndex(std::clamp<qint64>(
            rowIndex_, 0, qint64(groups[std::size_t(groupIndex_)].windows.size()) - 1));
    else
        setRowIndex(0);
}

// Empty whenever either index lies outside the filtered groups, so callers need not clamp first.
std::optional<WindowInfo> CommandPaletteState::selectedWindow() const {
    const auto& groups = filteredGroups();
    if (groupIndex_ < 0 || groupIndex_ >= qint64(groups.size()))
        return std::nullopt;
    const auto& windows = groups[std::size_t(groupIndex_)].windows;
    if (rowIndex_ < 0 || rowIndex_ >= qint64(windows.size()))
        return std::nullopt;
    return windows[std::size_t(rowIndex_)];
}

void CommandPaletteState::setSearchText(const QString& text) {
    // An equal value emits nothing; the setters below follow the same rule.
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
}

void CommandPaletteState::setGroupIndex(qint64 index) {
    if (index == groupIndex_)
        return;
    groupIndex_ = index;
    emit groupIndexChanged();
}

void CommandPaletteState::setRowIndex(qint64 index) {
    if (index == rowIndex_)
        return;
    rowIndex_ = index;
    emit rowIndexChanged();
}

void CommandPaletteState::setFocusSearch(bool focus) {
    if (focus == focusSearch_)
        return;
    focusSearch_ = focus;
    emit focusSearchChanged();
}

// Only the selected group with two or more windows is expanded and carries window rows; a group of
// 3 reads "3 windows", and a single window shows its title unless that title equals the app name,
// which leaves the subtitle empty.
QVariantList CommandPaletteState::visibleGroups() const {
    QVariantList out;
    const auto& groups = filteredGroups();
    out.reserve(qsizetype(groups.size()));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const AppGroup& g = groups[i];
        const bool selected = qint64(i) == groupIndex_;
        const bool expanded = selected && g.windows.size() >= 2;
        QString subtitle;
        if (g.windows.size() >= 2)
            subtitle = QStringLiteral("%1 windows").arg(g.windows.size());
        else if (g.windows.front().windowTitle != g.appName)
            subtitle = g.windows.front().windowTitle;
        QVariantMap m{{QStringLiteral("id"), g.id},
                      {QStringLiteral("appName"), g.appName},
                      {QStringLiteral("count"), qint64(g.windows.size())},
                      {QStringLiteral("subtitle"), subtitle},
                      {QStringLiteral("selected"), selected},
                      {QStringLiteral("expanded"), expanded},
                      {QStringLiteral("hasIcon"), !g.icon.isNull()}};
        if (expanded) {
            QVariantList rows;
            for (std::size_t j = 0; j < g.windows.size(); ++j) {
                const WindowInfo& w = g.windows[j];
                rows.push_back(QVariantMap{
                    {QStringLiteral("windowID"), quint64(w.windowID)},
                    {QStringLiteral("title"), g.appName + QStringLiteral(" - ") + w.windowTitle},
                    {QStringLiteral("selected"), qint64(j) == rowIndex_},
                    {QStringLiteral("hasIcon"), !w.icon.isNull()}});
            }
            m.insert(QStringLiteral("windows"), rows);
        }
        out.push_back(m);
    }
    return out;
}

// Searches the full listing rather than the filtered one, so icons stay reachable whatever the
// query; the first group with that pid wins.
QImage CommandPaletteState::groupIcon(platform::Pid pid) const {
    for (const AppGroup& g : allGroups_)
        if (g.id == pid)
            return g.icon;
    return {};
}

// Linear search over every window of the listing.
QImage CommandPaletteState::windowIcon(platform::WindowId window) const {
    for (const AppGroup& g : allGroups_)
        for (const WindowInfo& w : g.windows)
            if (w.windowID == window)
                return w.icon;
    return {};
}

} // namespace kelo::switching
