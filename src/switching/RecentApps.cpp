/*
 * Keeps the switcher's recent-app list current. seedRecentApps fills it from the running regular
 * apps, frontmost first. AppActivationObserver then updates it on each activation signal, moving
 * the activated app to the front and trimming the list to kMaxRecentApps. Each update is logged,
 * and the observer passes the app to its recorder when one is set.
 */
#include "switching/RecentApps.h"

#include "switching/SwitchingLog.h"
#include "switching/SwitchingLogText.h"

#include <QStringList>

namespace kelo::switching {

namespace {

QString describe(const std::vector<platform::RunningApp>& apps) {
    QStringList names;
    for (const auto& a : apps)
        names << a.name;
    return names.join(QStringLiteral(", "));
}

} // namespace

void seedRecentApps(HUDState& state, platform::Applications& apps) {
    const platform::Pid own = apps.ownPid();
    std::vector<platform::RunningApp> kept;
    for (const auto& a : apps.runningApps())
        if (a.isRegular && a.pid != own)
            kept.push_back(a);
    // The frontmost app moves to the front only if it passed the filter; the others keep the order
    // runningApps gave before the cut to six.
    if (auto front = apps.frontmostApp()) {
        auto it = std::find(kept.begin(), kept.end(), *front);
        if (it != kept.end()) {
            platform::RunningApp moved = *it;
            kept.erase(it);
            kept.insert(kept.begin(), moved);
        }
    }
    if (kept.size() > std::size_t(HUDState::kMaxRecentApps))
        kept.resize(HUDState::kMaxRecentApps);
    state.setRecentApps(std::move(kept));
    qCDebug(lcSwitching).noquote() << logtext::kRecentApps << describe(state.recentApps());
}

AppActivationObserver::AppActivationObserver(platform::Applications& apps, HUDState& state,
                                             Recorder recorder, QObject* parent)
    : QObject(parent), apps_(apps), state_(state), recorder_(std::move(recorder)) {}

AppActivationObserver::~AppActivationObserver() {
    stop();
}

void AppActivationObserver::start() {
    // A live connection means the observer is already listening, so a second start adds no
    // duplicate handler.
    if (connection_)
        return;
    connection_ = connect(&apps_, &platform::Applications::activated, this,
                          &AppActivationObserver::handleAppActivation);
}

void AppActivationObserver::stop() {
    if (connection_)
        disconnect(connection_);
    connection_ = {};
}

void AppActivationObserver::handleAppActivation(const platform::RunningApp& app) {
    // Pids of zero or less and the program's own pid are ignored.
    if (app.pid <= 0 || app.pid == apps_.ownPid())
        return;
    // The order matters: pruning and removing the pid first makes the inserted app its only entry
    // and counts only running apps, so one dropLast brings a full list of six back to six.
    state_.pruneTerminated();
    state_.removeApps(app.pid);
    state_.insertAtFront(app);
    if (state_.recentApps().size() > std::size_t(HUDState::kMaxRecentApps))
        state_.dropLast();
    qCDebug(lcSwitching).noquote() << logtext::kRecentApps << describe(state_.recentApps());
    if (recorder_)
        recorder_(app);
}

} // namespace kelo::switching
