#pragma once

#include "platform/Applications.h"
#include "platform/Autostart.h"
#include "platform/Haptics.h"
#include "platform/InputMonitor.h"
#include "platform/KeyGrabs.h"

#include "platform/Permissions.h"
#include "platform/Screens.h"
#include "platform/SettingsBackend.h"
#include "platform/TrayHost.h"
#include <utility>

#include <QHash>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kelo::test {

class FakeScreens final : public platform::Screens {
public:
    std::vector<platform::ScreenInfo> list;
    std::optional<std::size_t> mainIndex = 0; // index into list; none: no main screen
    bool compositing = true;

    // One screen whose frame is (0, 0, w, h) and whose visible frame is given.
    void setSingle(double w, double h, std::optional<Rect> visible = std::nullopt) {
        list = {{"fake-0", Rect{0, 0, w, h}, visible.value_or(Rect{0, 0, w, h}), 1.0}};
        mainIndex = 0;
        emit screensChanged();
    }

    std::vector<platform::ScreenInfo> screens() override { return list; }
    std::optional<platform::ScreenInfo> mainScreen() override {
        if (!mainIndex || *mainIndex >= list.size())
            return std::nullopt;
        return list[*mainIndex];
    }
    bool compositingActive() override { return compositing; }
};

// A running app whose id is its name in lower case.
inline platform::RunningApp runningApp(platform::Pid pid, const QString& name) {
    platform::RunningApp a;
    a.pid = pid;
    a.bundleId = name.toLower();
    a.name = name;
    return a;
}

class FakeApplications final : public platform::Applications {
public:
    std::vector<platform::RunningApp> apps;
    std::optional<platform::Pid> frontmostPid;
    platform::Pid ownProcess = 4242;
    std::vector<platform::Pid> activations;
    std::vector<QString> launches;
    bool launchSucceeds = true;

    void activateFromOutside(platform::Pid pid) {
        frontmostPid = pid;
        if (auto a = app(pid))
            emit activated(*a);
    }

    int listings = 0; // runningApps() calls
    std::vector<platform::RunningApp> runningApps() override {
        ++listings;
        return apps;
    }
    std::optional<platform::RunningApp> app(platform::Pid pid) override {
        for (const auto& a : apps)
            if (a.pid == pid)
                return a;
        return std::nullopt;
    }
    std::optional<platform::RunningApp> frontmostApp() override {
        return frontmostPid ? app(*frontmostPid) : std::nullopt;
    }
    // Icons by process; every lookup counted.
    std::map<platform::Pid, QImage> icons;
    int iconLookups = 0;
    QImage icon(platform::Pid pid, int) override {
        ++iconLookups;
        auto it = icons.find(pid);
        return it == icons.end() ? QImage() : it->second;
    }
    bool activate(platform::Pid pid) override {
        activations.push_back(pid);
        if (!app(pid))
            return false;
        frontmostPid = pid;
        return true;
    }
    bool launch(const QString& bundleId) override {
        launches.push_back(bundleId);
        return launchSucceeds && !unlaunchable.contains(bundleId);
    }
    // Ids that cannot be started (no entry, a program that is missing).
    QStringList unlaunchable;
    // Saved ids that stand for another id now.
    std::map<QString, QString> renamedIds;
    QString currentAppId(const QString& savedAppId) override {
        auto it = renamedIds.find(savedAppId);
        return it == renamedIds.end() ? savedAppId : it->second;
    }
    platform::Pid ownPid() override { return ownProcess; }
    // Pids whose process has ended.
    std::vector<platform::Pid> terminated;
    bool isTerminated(const platform::RunningApp& a) override {
        return std::find(terminated.begin(), terminated.end(), a.pid) != terminated.end();
    }
};

class FakePermissions final : public platform::Permissions {
public:
    bool trusted = true;
    bool capture = true;
    int captureRequests = 0;
    // What a request changes (a user who grants it at the prompt).
    std::function<void()> onCaptureRequest;
    QString problem = QStringLiteral("No window manager with EWMH support is running.");
    bool accessibilityTrusted() override { return trusted; }
    QString accessProblem() override { return trusted ? QString() : problem; }
    bool screenCaptureAllowed() override { return capture; }
    void requestScreenCapture() override {
        ++captureRequests;
        if (onCaptureRequest)
            onCaptureRequest();
    }
};

class MemorySettingsBackend final : public platform::SettingsBackend {
public:
    QHash<QString, QVariant> values;
    std::optional<QVariant> read(const QString& key) const override {
        auto it = values.constFind(key);
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    }
    void write(const QString& key, const QVariant& value) override { values.insert(key, value); }
    void remove(const QString& key) override { values.remove(key); }
    void sync() override {}
};

class FakeHaptics final : public platform::Haptics {
public:
    int count = 0;
    void alignment() override { ++count; }
};

// Launch at login: `enabled` is what the desktop holds; `refuse` makes every
// change fail, as a write to a read-only folder would.
class FakeAutostart final : public platform::Autostart {
public:
    bool enabled = false;
    bool refuse = false;
    std::vector<bool> requests;
    bool isEnabled() override { return enabled; }
    bool setEnabled(bool on) override {
        requests.push_back(on);
        if (refuse)
            return false;
        enabled = on;
        return true;
    }
};

// Input the test plays in: emit the signals with `play*`.
class FakeInputMonitor final : public platform::InputMonitor {
public:
    bool available = true; // start() answers this
    int startCalls = 0;
    int kinds = 0;
    bool running = false;

    bool start(int k) override {
        ++startCalls;
        kinds = k;
        running = available;
        return available;
    }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }

    void playKeyDown(const platform::KeyEvent& e) { emit keyDown(e); }
    void playKeyUp(const platform::KeyEvent& e) { emit keyUp(e); }
    void playMouse(platform::MouseEventType t, Point p, platform::Modifiers m = {}) {
        emit mouseEvent({t, p, m});
    }
    void playModifiers(platform::Modifiers m) { emit modifiersChanged(m); }
};

// Key combinations other programs hold: the test lists them in `held`. Kelo's own
// grabs are recorded in `taken`; the test plays their presses and the keys typed
// while the keyboard is held.
class FakeKeyGrabs final : public platform::KeyGrabs {
public:
    std::vector<platform::KeyChord> held;
    QString wmName = QStringLiteral("Openbox");
    int probes = 0; // calls of heldAmong and take
    std::vector<platform::ChordGrab> taken;
    bool keyboardFree = true; // holdKeyboard() answers this
    bool holding = false;
    int keyboardHolds = 0;
    int keyboardReleases = 0;
    int takeOvers = 0;

    std::vector<bool> heldAmong(const std::vector<platform::KeyChord>& chords) override {
        ++probes;
        std::vector<bool> out;
        for (const auto& c : chords)
            out.push_back(std::find(held.begin(), held.end(), c) != held.end());
        return out;
    }
    std::vector<platform::ChordState> take(const std::vector<platform::ChordGrab>& grabs) override {
        ++probes;
        taken.clear();
        std::vector<platform::ChordState> out;
        for (const auto& g : grabs) {
            if (std::find(held.begin(), held.end(), g.chord) != held.end()) {
                out.push_back(platform::ChordState::heldElsewhere);
            } else {
                out.push_back(platform::ChordState::taken);
                taken.push_back(g);
            }
        }
        return out;
    }
    void releaseTaken() override { taken.clear(); }
    bool isTaken(const platform::KeyChord& c) const {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const platform::ChordGrab& g) { return g.chord == c; });
    }
    bool holdKeyboard() override {
        ++keyboardHolds;
        holding = holding || keyboardFree;
        return holding;
    }
    void releaseKeyboard() override {
        if (holding)
            ++keyboardReleases;
        holding = false;
    }
    // The windows a hold was handed over to, in order; the keys it kept are played
    // (heldKeyTyped) at the hand-over.
    std::vector<std::uint32_t> handOvers;
    std::vector<platform::HeldKey> keptByHold;
    bool handOverKeyboard(std::uint32_t window) override {
        if (!holding)
            return false;
        handOvers.push_back(window);
        holding = false;
        for (const auto& k : std::exchange(keptByHold, {}))
            emit heldKeyTyped(k);
        return true;
    }
    void keyboardTakenOver() override {
        ++takeOvers;
        holding = false;
    }
    // Presses only the listen-only monitor saw, handed over to be claimed; when
    // `claimsSucceed` (no other program holds the keyboard) each is announced.
    std::vector<platform::KeyEvent> claims;
    bool claimsSucceed = false;
    void claimPress(const platform::KeyEvent& e) override {
        claims.push_back(e);
        if (claimsSucceed)
            emit takenChordPressed(e);
    }
    // The hold reached its deadline with no window taking it over.
    void lapseHold() {
        if (!holding)
            return;
        holding = false;
        keptByHold.clear();
        emit holdLapsed();
    }
    bool holdsKeyboard() const override { return holding; }
    QString windowManagerName() override { return wmName; }
    void announceChange() { emit changed(); }

    // Whether the window manager takes Super presses on frames itself; the windows
    // asked about, in order.
    bool wmTakesSuperPress = false;
    std::vector<std::uint32_t> superPressProbes;
    bool windowManagerTakesSuperPress(std::uint32_t window, Point) override {
        superPressProbes.push_back(window);
        return wmTakesSuperPress;
    }

    // A taken chord's press on the grab path: a receiver may hold the keyboard.
    void playTakenPress(const platform::KeyEvent& e) { emit takenChordPressed(e); }
    bool takesKeyboard(const platform::KeyChord& c) const {
        return std::any_of(taken.begin(), taken.end(), [&](const platform::ChordGrab& g) {
            return g.chord == c && g.takesKeyboard;
        });
    }
    void playHeldKey(const platform::HeldKey& k) { emit heldKeyTyped(k); }
};

class FakeTrayHost final : public platform::TrayHost {
public:
    bool present = false;
    bool isPresent() override { return present; }
    void appear() {
        present = true;
        emit appeared();
    }
    void vanish() {
        present = false;
        emit vanished();
    }
};

} // namespace kelo::test
