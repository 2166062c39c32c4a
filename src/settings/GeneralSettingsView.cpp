/*
 * Backs the General pane in QML. The gap, drag-snap, adjacent-resize and cleaning-duration
 * properties read and write the shared Settings directly, and settingChanged maps each changed key
 * to its notify signal. Launch at login is the exception: it is cached in launchAtLogin_, seeded
 * from Autostart at construction, re-read by refreshLaunchAtLogin, and written through Autostart,
 * after which the cache takes what Autostart reports.
 */
#include "settings/GeneralSettingsView.h"

#include "dashboard/DashboardFormat.h"
#include "platform/SettingKeys.h"
#include "settings/SettingsLog.h"
#include "settings/SettingsLogText.h"

#include <algorithm>
#include <cmath>

namespace kelo::settings {

namespace keys = settingkeys;

GeneralSettingsView::GeneralSettingsView(Settings& settings, platform::Autostart& autostart,
                                         QObject* parent)
    : QObject(parent), settings_(settings), autostart_(autostart) {
    // Setters only write Settings, so the pane's signals come back through this connection,
    // including for changes made elsewhere.
    connect(&settings_, &Settings::changed, this, &GeneralSettingsView::settingChanged);
    launchAtLogin_ = autostart_.isEnabled();
}

void GeneralSettingsView::settingChanged(const QString& key) {
    if (key == keys::edgeGap.key())
        emit edgeGapChanged();
    else if (key == keys::dragSnapEnabled.key())
        emit dragSnapEnabledChanged();
    else if (key == keys::adjacentResizeEnabled.key())
        emit adjacentResizeEnabledChanged();
    else if (key == keys::cleaningDuration.key())
        emit cleaningDurationChanged();
}

void GeneralSettingsView::showLaunchAtLogin(bool on) {
    // Emits only on a real change, so QML bindings are not re-evaluated needlessly.
    if (on == launchAtLogin_)
        return;
    launchAtLogin_ = on;
    emit launchAtLoginChanged();
}

void GeneralSettingsView::setLaunchAtLogin(bool on) {
    // When the cache already matches, no Autostart call is made.
    if (on == launchAtLogin_)
        return;
    if (!autostart_.setEnabled(on)) {
        qCWarning(lcSettings) << logtext::kLaunchAtLoginRefused << (on ? "on" : "off");
        // The toggle has moved already: it is told again, even with no change,
        // so that it goes back to what the desktop holds.
        launchAtLogin_ = autostart_.isEnabled();
        emit launchAtLoginChanged();
        return;
    }
    // Even on success the cache takes what Autostart now reports rather than the requested value,
    // so it matches the desktop.
    showLaunchAtLogin(autostart_.isEnabled());
}

void GeneralSettingsView::refreshLaunchAtLogin() {
    showLaunchAtLogin(autostart_.isEnabled());
}

double GeneralSettingsView::edgeGap() const {
    return readNumber(settings_, keys::edgeGap);
}

void GeneralSettingsView::setEdgeGap(double gap) {
    settings_.setValue(keys::edgeGap.key(), limitedValue(keys::edgeGap, gap));
}

QString GeneralSettingsView::gapText() const {
    // The same text as the dashboard's gap tile.
    return dashboard::windowGapText(edgeGap());
}

bool GeneralSettingsView::dragSnapEnabled() const {
    return readFlag(settings_, keys::dragSnapEnabled);
}

void GeneralSettingsView::setDragSnapEnabled(bool on) {
    settings_.setValue(keys::dragSnapEnabled.key(), on);
}

bool GeneralSettingsView::adjacentResizeEnabled() const {
    return readFlag(settings_, keys::adjacentResizeEnabled);
}

void GeneralSettingsView::setAdjacentResizeEnabled(bool on) {
    settings_.setValue(keys::adjacentResizeEnabled.key(), on);
}

double GeneralSettingsView::cleaningDuration() const {
    // The stored integer is widened to double for the slider's property type.
    return double(readInteger(settings_, keys::cleaningDuration));
}

void GeneralSettingsView::setCleaningDuration(double seconds) {
    settings_.setValue(keys::cleaningDuration.key(), limitedValue(keys::cleaningDuration, seconds));
}

QString GeneralSettingsView::durationText() const {
    // Reads the integer setting itself, so the text has no decimals, for example "30 s".
    return QStringLiteral("%1 s").arg(readInteger(settings_, keys::cleaningDuration));
}

} // namespace kelo::settings
