#pragma once

#include "platform/Applications.h"
#include "platform/WindowSystem.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kelo::switching {

// The app switcher's shared state: the recently activated applications (newest
// first, at most 6, never Kelo itself), the switcher's query, its request to
// focus the search field and its selection. Main thread only.
class HUDState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the switcher's state")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool focusSearch READ focusSearch WRITE setFocusSearch NOTIFY focusSearchChanged)
    Q_PROPERTY(
        qint64 selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    // What the view draws: the first seven matching apps, each a map with pid,
    // name, title and selected. The title is empty but where two rows would read
    // the same (two processes of one program): each then also shows its front
    // window's title, so they differ.
    Q_PROPERTY(QVariantList visibleRows READ visibleRows NOTIFY rowsChanged)
public:
    static constexpr int kMaxRecentApps = 6;
    static constexpr int kMaxRows = 7;

    // `apps` null: the current platform's at every use (it tells which apps have
    // terminated); `windows` likewise (the windows' titles).
    explicit HUDState(platform::Applications* apps = nullptr,
                      platform::WindowSystem* windows = nullptr, QObject* parent = nullptr);

    static HUDState& shared();

    const std::vector<platform::RunningApp>& recentApps() const { return recentApps_; }
    // Notifies only when the list differs.
    void setRecentApps(std::vector<platform::RunningApp> apps);

    // The activation handler's in-place edits; each notifies.
    void removeApps(platform::Pid pid);
    void insertAtFront(const platform::RunningApp& app);
    void dropLast();

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    bool focusSearch() const { return focusSearch_; }
    void setFocusSearch(bool focus);
    qint64 selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(qint64 index);

    // Drops the applications that have terminated, order kept.
    void pruneTerminated();
    // The running recent apps whose name contains the trimmed, lower-cased
    // query; all of them for an empty query. Never changes the list.
    std::vector<platform::RunningApp> filteredApps() const;
    // The first kMaxRows of filteredApps(): the rows shown and reached by keys.
    std::vector<platform::RunningApp> visibleApps() const;
    QVariantList visibleRows() const;

    bool isTerminated(const platform::RunningApp& app) const;

signals:
    void recentAppsChanged();
    void searchTextChanged();
    void focusSearchChanged();
    void selectedIndexChanged();
    void rowsChanged();

private:
    platform::Applications& apps() const;
    platform::WindowSystem& windows() const;
    void listEdited();
    // The title of each app's front window (on screen first, else its first
    // window with a title), empty for an app with none; one listing for all.
    std::vector<QString> frontTitles(const std::vector<platform::RunningApp>& apps) const;

    platform::Applications* apps_;
    platform::WindowSystem* windows_;
    std::vector<platform::RunningApp> recentApps_;
    QString searchText_;
    bool focusSearch_ = false;
    qint64 selectedIndex_ = 0;
};

} // namespace kelo::switching
