#pragma once

#include "dashboard/PopoverTab.h"
#include "platform/HostInfo.h"
#include "platform/Scheduler.h"
#include "platform/Settings.h"

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelo::dashboard {

// What the dashboard's root view shows and does beyond the live sample: the
// selected tab (stored under "popoverTab"), the header's host line, the
// footer's chips and its three buttons. Main thread only.
class StatusPopoverView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(StatusPopoverState)
    QML_UNCREATABLE("Kelo makes the popover's state")
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabChanged)
    Q_PROPERTY(QString tab READ tabRaw NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(QString hostName READ hostName CONSTANT)
    // The system's whole name and version; the chip shows osChipText of it.
    Q_PROPERTY(QString osVersionText READ osVersionText CONSTANT)
    // The window gap as every reader uses it (0...40) and its tile's text.
    Q_PROPERTY(double edgeGap READ edgeGap WRITE setEdgeGap NOTIFY edgeGapChanged)
    Q_PROPERTY(QString gapText READ gapText NOTIFY edgeGapChanged)
public:
    // What the buttons reach outside the dashboard; the delegate fills them.
    struct Actions {
        std::function<void()> dismissPopover;
        // Starts keyboard cleaning mode for that many seconds.
        std::function<void(int seconds)> startCleaningMode;
        std::function<void()> openSettingsWindow;
        std::function<void()> quit;
    };

    static constexpr platform::Millis kCleaningDelay{300};

    StatusPopoverView(Settings& settings, platform::Scheduler& scheduler, platform::HostInfo& host,
                      Actions actions, QObject* parent = nullptr);
    ~StatusPopoverView() override;

    PopoverTab tab() const;
    void setTab(PopoverTab tab);
    int tabIndex() const { return int(tab()); }
    void setTabIndex(int index);
    QString tabRaw() const { return rawValue(tab()); }
    QStringList tabTitles() const;

    QString hostName() const { return hostName_; }
    QString osVersionText() const;
    // The system's name and version fitted into `width` of `font`, cutting the
    // name before the version.
    Q_INVOKABLE QString osChipText(double width, const QFont& font);
    // Computed at each call: the view asks again at every sample.
    Q_INVOKABLE QString uptimeText() const;

    double edgeGap() const;
    // Stores the gap at once (the slider calls it on every step), limited to
    // 0...40; a value that is not a number stores 0.
    void setEdgeGap(double gap);
    QString gapText() const;

    Q_INVOKABLE void startCleaningMode();
    Q_INVOKABLE void openSettingsWindow();
    Q_INVOKABLE void quit();

signals:
    void tabChanged();
    void edgeGapChanged();

private:
    Settings& settings_;
    platform::Scheduler& scheduler_;
    platform::HostInfo& host_;
    Actions actions_;
    QString hostName_;
    platform::OsRelease os_;
    QString shownOsText_;         // what the chip was last given, for the log
    mutable QString shownUptime_; // likewise
    // A delayed start survives a reopened popover: it is never cancelled.
    std::vector<std::unique_ptr<platform::Timer>> pendingStarts_;
};

} // namespace kelo::dashboard
