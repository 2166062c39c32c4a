/*
 * Holds the app switcher's recent-app list, query and selection, and turns them into view rows.
 * The list is edited through setRecentApps or three in-place edits, and each edit emits
 * recentAppsChanged and rowsChanged through listEdited. filteredApps narrows the list by a
 * case-insensitive substring of the name and skips terminated apps; visibleApps cuts the result to
 * kMaxRows; visibleRows fetches window titles only for rows whose names collide. When no
 * Applications or WindowSystem was given, each use falls back to the current platform's.
 */
#include "switching/HUDState.h"

#include "platform/Platform.h"
#include "ui/FuzzyScore.h"

#include <QVariantMap>

namespace kelo::switching {

HUDState::HUDState(platform::Applications* apps, platform::WindowSystem* windows, QObject* parent)
    : QObject(parent), apps_(apps), windows_(windows) {}

HUDState& HUDState::shared() {
    // Created on first use and never deleted.
    static auto* instance = new HUDState();
    return *instance;
}

platform::Applications& HUDState::apps() const {
    return apps_ ? *apps_ : platform::Platform::current().applications();
}

platform::WindowSystem& HUDState::windows() const {
    return windows_ ? *windows_ : platform::Platform::current().windows();
}

bool HUDState::isTerminated(const platform::RunningApp& app) const {
    return apps().isTerminated(app);
}

void HUDState::listEdited() {
    emit recentAppsChanged();
    emit rowsChanged();
}

void HUDState::setRecentApps(std::vector<platform::RunningApp> apps) {
    // Equal lists emit nothing, so seeding again with the same apps causes no redraw.
    if (apps == recentApps_)
        return;
    recentApps_ = std::move(apps);
    listEdited();
}

void HUDState::removeApps(platform::Pid pid) {
    // Removes every entry with that pid, and notifies even when none matched.
    std::erase_if(recentApps_, [pid](const platform::RunningApp& a) { return a.pid == pid; });
    listEdited();
}

void HUDState::insertAtFront(const platform::RunningApp& app) {
    // Neither caps the list nor checks for duplicates; the activation handler removes the pid
    // first and trims afterwards.
    recentApps_.insert(recentApps_.begin(), app);
    listEdited();
}

void HUDState::dropLast() {
    // An empty list is left alone and emits nothing.
    if (recentApps_.empty())
        return;
    recentApps_.pop_back();
    listEdited();
}

void HUDState::setSearchText(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
    emit rowsChanged();
    // Typing always starts again from the first row.
    setSelectedIndex(0);
}

void HUDState::setFocusSearch(bool focus) {
    if (focus == focusSearch_)
        return;
    focusSearch_ = focus;
    emit focusSearchChanged();
}

// No bounds check: the index is stored as given, and a row is marked selected only where its
// position matches.
void HUDState::setSelectedIndex(qint64 index) {
    if (index == selectedIndex_)
        return;
    selectedIndex_ = index;
    emit selectedIndexChanged();
    emit rowsChanged();
}

// Goes through setRecentApps, so it notifies only when an app was actually dropped.
void HUDState::pruneTerminated() {
    std::vector<platform::RunningApp> kept;
    for (const auto& a : recentApps_)
        if (!isTerminated(a))
            kept.push_back(a);
    setRecentApps(std::move(kept));
}

std::vector<platform::RunningApp> HUDState::filteredApps() const {
    // Names are lower-cased at each check; e.g. the query " Ter " matches "Terminal".
    const QString query = ui::trimmedQuery(searchText_).toLower();
    std::vector<platform::RunningApp> out;
    for (const auto& a : recentApps_) {
        if (isTerminated(a))
            continue;
        if (query.isEmpty() || a.name.toLower().contains(query))
            out.push_back(a);
    }
    return out;
}

std::vector<platform::RunningApp> HUDState::visibleApps() const {
    auto all = filteredApps();
    if (all.size() > std::size_t(kMaxRows))
        all.resize(kMaxRows);
    return all;
}

// One windowList pass fills every app that owns a named on-screen window; only apps still without
// a title cost a per-process lookup.
std::vector<QString> HUDState::frontTitles(const std::vector<platform::RunningApp>& apps) const {
    std::vector<QString> titles(apps.size());
    std::vector<bool> found(apps.size(), false);
    // Front to back: the first window of a process listed is its front one.
    if (auto list = windows().windowList())
        for (const auto& entry : *list) {
            // An entry without an owner or a name can neither identify nor label an app.
            if (!entry.ownerPid || !entry.name || entry.name->isEmpty())
                continue;
            for (std::size_t i = 0; i < apps.size(); ++i)
                if (!found[i] && apps[i].pid == *entry.ownerPid) {
                    titles[i] = *entry.name;
                    found[i] = true;
                }
        }
    // Every window away (minimized, on another desktop): its first one with a title.
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (found[i])
            continue;
        for (platform::WindowId w : windows().windowsOfProcess(apps[i].pid))
            if (auto t = windows().title(w); t && !t->isEmpty()) {
                titles[i] = *t;
                break;
            }
    }
    return titles;
}

QVariantList HUDState::visibleRows() const {
    const auto apps = visibleApps();
    // What a row reads without a title ("—" for no name).
    auto shownName = [](const platform::RunningApp& a) {
        return a.name.isEmpty() ? QStringLiteral("—") : a.name;
    };
    // Pairwise comparison of the shown names, over at most kMaxRows rows; both members of any
    // equal pair are marked.
    std::vector<bool> alike(apps.size(), false);
    bool anyAlike = false;
    for (std::size_t i = 0; i < apps.size(); ++i)
        for (std::size_t j = i + 1; j < apps.size(); ++j)
            if (shownName(apps[i]) == shownName(apps[j])) {
                alike[i] = alike[j] = true;
                anyAlike = true;
            }
    // Only rows that would read the same need their windows' titles: most
    // openings list no window at all.
    std::vector<platform::RunningApp> needTitles;
    for (std::size_t i = 0; i < apps.size(); ++i)
        if (alike[i])
            needTitles.push_back(apps[i]);
    // titles lines up with needTitles, so the loop below reads it with its own counter, advancing
    // only on alike rows; e.g. rows A, B, A give two titles, read for rows 0 and 2.
    const std::vector<QString> titles = anyAlike ? frontTitles(needTitles) : std::vector<QString>{};

    QVariantList rows;
    std::size_t next = 0;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const auto& a = apps[i];
        const QString title = alike[i] ? titles[next++] : QString();
        rows.append(QVariantMap{{QStringLiteral("pid"), a.pid},
                                {QStringLiteral("name"), a.name},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("selected"), qint64(i) == selectedIndex_}});
    }
    return rows;
}

} // namespace kelo::switching
