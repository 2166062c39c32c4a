#include "switching/HUDState.h"

#include "platform/Platform.h"
#include "ui/FuzzyScore.h"

#include <QVariantMap>

namespace kelo::switching {

HUDState::HUDState(platform::Applications* apps, QObject* parent) : QObject(parent), apps_(apps) {}

HUDState& HUDState::shared() {
    static auto* instance = new HUDState();
    return *instance;
}

platform::Applications& HUDState::apps() const {
    return apps_ ? *apps_ : platform::Platform::current().applications();
}

bool HUDState::isTerminated(const platform::RunningApp& app) const {
    return apps().isTerminated(app);
}

void HUDState::listEdited() {
    emit recentAppsChanged();
    emit rowsChanged();
}

void HUDState::setRecentApps(std::vector<platform::RunningApp> apps) {
    if (apps == recentApps_)
        return;
    recentApps_ = std::move(apps);
    listEdited();
}

void HUDState::removeApps(platform::Pid pid) {
    std::erase_if(recentApps_, [pid](const platform::RunningApp& a) { return a.pid == pid; });
    listEdited();
}

void HUDState::insertAtFront(const platform::RunningApp& app) {
    recentApps_.insert(recentApps_.begin(), app);
    listEdited();
}

void HUDState::dropLast() {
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

void HUDState::setSelectedIndex(qint64 index) {
    if (index == selectedIndex_)
        return;
    selectedIndex_ = index;
    emit selectedIndexChanged();
    emit rowsChanged();
}

void HUDState::pruneTerminated() {
    std::vector<platform::RunningApp> kept;
    for (const auto& a : recentApps_)
        if (!isTerminated(a))
            kept.push_back(a);
    setRecentApps(std::move(kept));
}

std::vector<platform::RunningApp> HUDState::filteredApps() const {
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

QVariantList HUDState::visibleRows() const {
    QVariantList rows;
    qint64 i = 0;
    for (const auto& a : visibleApps()) {
        rows.append(QVariantMap{{QStringLiteral("pid"), a.pid},
                                {QStringLiteral("name"), a.name},
                                {QStringLiteral("selected"), i == selectedIndex_}});
        ++i;
    }
    return rows;
}

} // namespace kelo::switching
