/*
 * Backs the popover's root view. The tab and the edge gap live in settings, so reads go straight
 * to the store, and a settings change under either key emits the matching signal. Writes skip
 * unchanged values and sync the backend at once. The system and uptime chips compute their text on
 * request and log it only when it differs from what was last shown. The buttons dismiss the
 * popover first and then call the delegate's actions; cleaning mode starts after a short delay on
 * a scheduler timer.
 */
#include "dashboard/StatusPopoverView.h"

#include "platform/SettingKeys.h"

#include "cleaning/CleaningModeController.h"
#include "dashboard/DashboardFormat.h"
#include "dashboard/DashboardLog.h"
#include "dashboard/DashboardLogText.h"
#include "dashboard/SystemChipText.h"

#include <QFontMetricsF>

#include "windows/WindowResizeService.h"

namespace kelo::dashboard {

namespace {
const QString kTabKey = QStringLiteral("popoverTab");
const QString kGapKey = QStringLiteral("edgeGap");
} // namespace

StatusPopoverView::StatusPopoverView(Settings& settings, platform::Scheduler& scheduler,
                                     platform::HostInfo& host, Actions actions, QObject* parent)
    : QObject(parent), settings_(settings), scheduler_(scheduler), host_(host),
      actions_(std::move(actions)), hostName_(hostLine(host.hostName())), os_(host.osRelease()) {
    // Also when another window changes it.
    connect(&settings_, &Settings::changed, this, [this](const QString& key) {
        if (key == kTabKey)
            emit tabChanged();
        else if (key == kGapKey)
            emit edgeGapChanged();
    });
}

StatusPopoverView::~StatusPopoverView() = default;

PopoverTab StatusPopoverView::tab() const {
    // A stored text that is not one of the tabs reads as the first, and stays
    // stored until the user picks a tab.
    return popoverTabFromRaw(settings_.stringValue(kTabKey)).value_or(PopoverTab::overview);
}

void StatusPopoverView::setTab(PopoverTab tab) {
    // Emits nothing itself; tabChanged is emitted only from the settings handler set up in the
    // constructor.
    if (settings_.stringValue(kTabKey) == rawValue(tab))
        return;
    settings_.setValue(kTabKey, rawValue(tab));
    settings_.backend().sync();
}

void StatusPopoverView::setTabIndex(int index) {
    // Out-of-range indices from the view are ignored; 0, 1 and 2 map to overview, system and
    // productivity.
    if (index < 0 || index >= int(kAllPopoverTabs.size()))
        return;
    setTab(kAllPopoverTabs[std::size_t(index)]);
}

QStringList StatusPopoverView::tabTitles() const {
    QStringList titles;
    for (PopoverTab t : kAllPopoverTabs)
        titles << title(t);
    return titles;
}

double StatusPopoverView::edgeGap() const {
    return readNumber(settings_, settingkeys::edgeGap);
}

void StatusPopoverView::setEdgeGap(double gap) {
    gap = windows::WindowResizeService::clampGap(gap);
    auto stored = settings_.value(kGapKey);
    // With nothing stored yet, the gap is always written; otherwise only a different value is.
    if (stored && settings_.doubleValue(kGapKey) == gap)
        return;
    settings_.setValue(kGapKey, gap);
    settings_.backend().sync();
}

QString StatusPopoverView::gapText() const {
    return windowGapText(edgeGap());
}

QString StatusPopoverView::osVersionText() const {
    return systemText(os_);
}

QString StatusPopoverView::osChipText(double width, const QFont& font) {
    const QFontMetricsF metrics(font);
    QString text =
        fitSystemText(os_, width, [&](const QString& t) { return metrics.horizontalAdvance(t); });
    // Laid out yet (a chip has room for a few characters at least).
    if (width > 0 && text != shownOsText_) {
        shownOsText_ = text;
        qCDebug(lcDashboard).noquote() << logtext::kSystemChip << text;
    }
    return text;
}

QString StatusPopoverView::uptimeText() const {
    QString text = dashboard::uptimeText(host_.uptimeSeconds());
    // shownUptime_ is mutable, so this const getter can remember the last text and log only when
    // it changes.
    if (text != shownUptime_) {
        shownUptime_ = text;
        qCDebug(lcDashboard).noquote() << logtext::kUptimeChip << text;
    }
    return text;
}

void StatusPopoverView::startCleaningMode() {
    // Dismissing first lets the popover close before cleaning mode starts, kCleaningDelay later.
    if (actions_.dismissPopover)
        actions_.dismissPopover();
    // Read now: a change made during the delay does not alter this start.
    int seconds = int(cleaning::CleaningModeController::lockDuration(settings_));
    // Finished timers are dropped first, so the list holds only the starts still waiting.
    std::erase_if(pendingStarts_, [](const auto& t) { return !t->isActive(); });
    // Several presses within the delay each queue their own start.
    pendingStarts_.push_back(scheduler_.singleShot(kCleaningDelay, [this, seconds] {
        if (actions_.startCleaningMode)
            actions_.startCleaningMode(seconds);
    }));
}

void StatusPopoverView::openSettingsWindow() {
    if (actions_.dismissPopover)
        actions_.dismissPopover();
    if (actions_.openSettingsWindow)
        actions_.openSettingsWindow();
}

void StatusPopoverView::quit() {
    // Each action is optional; an empty one makes its button do nothing.
    if (actions_.quit)
        actions_.quit();
}

} // namespace kelo::dashboard
