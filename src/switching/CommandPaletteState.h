#pragma once

#include "switching/AppGroup.h"
#include "switching/HUDState.h"

#include "ui/FuzzyScore.h"

#include "platform/Platform.h"
#include "windows/AppIconCache.h"
#include "windows/WindowInfo.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kelo::switching {

// The command palette's model: every on-screen window of the other applications,
// grouped by application (the recent apps first, then the others in front-to-back
// order of their first window), narrowed by a fuzzy query, with the selection as
// a (group, row) pair into the narrowed groups. Main thread only.
//
// The selection indices are not kept in range by the data: every reader checks
// them.
class CommandPaletteState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the palette's state")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(qint64 groupIndex READ groupIndex WRITE setGroupIndex NOTIFY groupIndexChanged)
    Q_PROPERTY(qint64 rowIndex READ rowIndex WRITE setRowIndex NOTIFY rowIndexChanged)
    Q_PROPERTY(bool focusSearch READ focusSearch WRITE setFocusSearch NOTIFY focusSearchChanged)
    // What the view draws: one map per filtered group (see visibleGroups()).
    Q_PROPERTY(QVariantList visibleGroups READ visibleGroups NOTIFY viewChanged)
    // Changes with every refresh, so the view's image addresses never reach a
    // picture of an earlier listing. A double for the view, as QML has no 64-bit
    // integer (exact up to 2^53 refreshes).
    Q_PROPERTY(double listing READ listingForView NOTIFY allGroupsChanged)
public:
    // `platform` null: the current platform at every use; `hud` null: shared().
    explicit CommandPaletteState(platform::Platform* platform = nullptr, HUDState* hud = nullptr,
                                 QObject* parent = nullptr);

    static CommandPaletteState& shared();

    // A fresh listing, grouped and ordered; the query and the selection reset.
    void refresh();

    const std::vector<AppGroup>& allGroups() const { return allGroups_; }
    // Always notifies.
    void setAllGroups(std::vector<AppGroup> groups);

    // The groups and windows matching the query, in display order: windows by
    // score (ties keep their order), groups in their palette order.
    const std::vector<AppGroup>& filteredGroups() const;

    void moveSelection(int delta);
    void clampSelection();
    std::optional<windows::WindowInfo> selectedWindow() const;

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    qint64 groupIndex() const { return groupIndex_; }
    void setGroupIndex(qint64 index);
    qint64 rowIndex() const { return rowIndex_; }
    void setRowIndex(qint64 index);
    bool focusSearch() const { return focusSearch_; }
    void setFocusSearch(bool focus);
    quint64 listing() const { return listing_; }
    double listingForView() const { return double(listing_); }

    // One map per filtered group: id, appName, count, subtitle ("" for none),
    // selected, expanded, hasIcon, and for an expanded group `windows`, one map
    // per window: windowID, title, selected, hasIcon.
    QVariantList visibleGroups() const;

    // The icon of a group of the current listing, by process; null when none.
    QImage groupIcon(platform::Pid pid) const;
    // The icon of a window of the current listing; null when none.
    QImage windowIcon(platform::WindowId window) const;

signals:
    void searchTextChanged();
    void groupIndexChanged();
    void rowIndexChanged();
    void focusSearchChanged();
    void allGroupsChanged();
    void viewChanged();

private:
    platform::Platform& platform() const;
    HUDState& hud() const;

    platform::Platform* platform_;
    HUDState* hud_;
    std::vector<AppGroup> allGroups_;
    // Application icons from one opening to the next.
    windows::AppIconCache icons_;
    QString searchText_;
    qint64 groupIndex_ = 0;
    qint64 rowIndex_ = 0;
    bool focusSearch_ = false;
    quint64 listing_ = 0;

    // filteredGroups() is read by every key, redraw and clamp; it is computed
    // once per query and listing.
    // Each group's name and window titles, prepared for scoring once per listing.
    struct PreparedGroup {
        ui::FuzzyText name;
        std::vector<ui::FuzzyText> titles;
    };
    mutable std::vector<PreparedGroup> prepared_;
    mutable quint64 preparedListing_ = 0;
    mutable std::vector<AppGroup> filtered_;
    mutable QString filteredQuery_;
    mutable quint64 filteredListing_ = 0;
    mutable bool filteredValid_ = false;
};

} // namespace kelo::switching
