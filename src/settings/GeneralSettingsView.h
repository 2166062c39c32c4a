#pragma once

#include "platform/Autostart.h"
#include "platform/Settings.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kelo::settings {

// The General pane: launch at login, the window gap, the two drag features and
// the lock duration. The values are the settings themselves, read through the
// key table and written at once; every view of a key (the popover's gap slider
// too) follows its `changed` signal. Main thread only.
class GeneralSettingsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window makes its panes")
    Q_PROPERTY(
        bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(double edgeGap READ edgeGap WRITE setEdgeGap NOTIFY edgeGapChanged)
    Q_PROPERTY(QString gapText READ gapText NOTIFY edgeGapChanged)
    Q_PROPERTY(bool dragSnapEnabled READ dragSnapEnabled WRITE setDragSnapEnabled NOTIFY
                   dragSnapEnabledChanged)
    Q_PROPERTY(bool adjacentResizeEnabled READ adjacentResizeEnabled WRITE setAdjacentResizeEnabled
                   NOTIFY adjacentResizeEnabledChanged)
    Q_PROPERTY(double cleaningDuration READ cleaningDuration WRITE setCleaningDuration NOTIFY
                   cleaningDurationChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY cleaningDurationChanged)
public:
    GeneralSettingsView(Settings& settings, platform::Autostart& autostart,
                        QObject* parent = nullptr);

    bool launchAtLogin() const { return launchAtLogin_; }
    // Turns launch at login on or off; when the desktop refuses, the toggle
    // returns to what the desktop holds.
    void setLaunchAtLogin(bool on);
    // Reads what the desktop holds (each time the pane comes on screen).
    Q_INVOKABLE void refreshLaunchAtLogin();

    double edgeGap() const;
    void setEdgeGap(double gap);
    // "Off" for no gap, else whole pixels: "8 pt".
    QString gapText() const;

    bool dragSnapEnabled() const;
    void setDragSnapEnabled(bool on);
    bool adjacentResizeEnabled() const;
    void setAdjacentResizeEnabled(bool on);

    // Seconds, as the slider shows them; written back cut to whole seconds.
    double cleaningDuration() const;
    void setCleaningDuration(double seconds);
    QString durationText() const;

signals:
    void launchAtLoginChanged();
    void edgeGapChanged();
    void dragSnapEnabledChanged();
    void adjacentResizeEnabledChanged();
    void cleaningDurationChanged();

private:
    void settingChanged(const QString& key);
    void showLaunchAtLogin(bool on);

    Settings& settings_;
    platform::Autostart& autostart_;
    bool launchAtLogin_ = false;
};

} // namespace kelo::settings
