#include "app/HotkeyManager.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::app;
using kelo::platform::KeyEvent;
using kelo::platform::Modifiers;
using kelo::test::FakePlatform;
using windows::WindowLayout;

namespace {

KeyEvent key(std::int64_t code, Modifiers m, bool repeat = false) {
    KeyEvent e;
    e.keyCode = code;
    e.modifiers = m;
    e.autoRepeat = repeat;
    return e;
}

constexpr Modifiers kCtrlAlt{false, true, true, false};
constexpr Modifiers kCtrlAltShift{false, true, true, true};

struct Hotkeys : ::testing::Test {
    FakePlatform p;
    ShortcutStore store{p.settings};
    HotkeyManager manager{p, &store};
    std::vector<std::string> fired;

    void SetUp() override {
        manager.onResize = [this](WindowLayout l) {
            fired.push_back(windows::title(l).toStdString());
        };
        manager.onToggleSwitcher = [this] { fired.push_back("switcher"); };
        manager.onClipboard = [this] { fired.push_back("clipboard"); };
        manager.onCommandPalette = [this] { fired.push_back("palette"); };
        manager.onShrinkWindow = [this] { fired.push_back("shrink"); };
        manager.onGrowWindow = [this] { fired.push_back("grow"); };
    }
    test::FakeInputMonitor* monitor() {
        return p.inputMonitors.empty() ? nullptr : p.inputMonitors.back();
    }
    std::vector<std::string> press(const KeyEvent& e) {
        fired.clear();
        monitor()->playKeyDown(e);
        p.clock.runPosted();
        return fired;
    }
};

using Fired = std::vector<std::string>;

} // namespace

TEST_F(Hotkeys, StartsAKeysMonitorAndMatchesExactlyTheFourModifiers) {
    manager.start();
    ASSERT_TRUE(monitor());
    EXPECT_EQ(monitor()->kinds, platform::InputMonitor::Keys);
    EXPECT_TRUE(manager.isListening());

    struct Case {
        const char* name;
        KeyEvent event;
        Fired want;
    } cases[] = {
        {"ctrl+alt+left", key(123, kCtrlAlt), {"Left Half"}},
        {"shift is set but not wanted", key(123, kCtrlAltShift), {}},
        {"control missing", key(123, {false, true, false, false}), {}},
        {"super added", key(123, {true, true, true, false}), {}},
        {"alt+space", key(49, {false, true, false, false}), {"switcher"}},
        {"alt+super+space", key(49, {true, true, false, false}), {"palette"}},
        {"alt+v", key(9, {false, true, false, false}), {"clipboard"}},
        {"ctrl+alt+shift+period shrinks", key(47, kCtrlAltShift), {"shrink"}},
        {"ctrl+alt+shift+comma grows", key(43, kCtrlAltShift), {"grow"}},
        {"ctrl+alt+return", key(36, kCtrlAlt), {"Maximize"}},
        {"ctrl+alt+k", key(40, kCtrlAlt), {"Bottom Right"}},
        {"a key without a position code", key(-1, kCtrlAlt), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(press(c.event), c.want);
    }
}

TEST_F(Hotkeys, CapsLockIsNoModifierSoTheComboStillMatches) {
    // Caps lock never reaches Modifiers; a press typed with it on carries
    // upper-case text and the same four flags. That the adapter really leaves
    // the lock out is proved with the real caps lock in AppE2E.
    manager.start();
    KeyEvent e = key(123, kCtrlAlt);
    e.text = "L";
    EXPECT_EQ(press(e), Fired{"Left Half"});
}

TEST_F(Hotkeys, AutoRepeatFiresNothing) {
    manager.start();
    EXPECT_EQ(press(key(123, kCtrlAlt)), Fired{"Left Half"});
    EXPECT_EQ(press(key(123, kCtrlAlt, true)), Fired{});
    EXPECT_EQ(press(key(123, kCtrlAlt, true)), Fired{});
}

TEST_F(Hotkeys, ActionRunsLaterNeverInsideTheKeyEvent) {
    manager.start();
    monitor()->playKeyDown(key(123, kCtrlAlt));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(p.clock.postedCount(), 1u);
    p.clock.runPosted();
    EXPECT_EQ(fired, Fired{"Left Half"});
}

TEST_F(Hotkeys, ABindingChangeTakesEffectAtTheNextPress) {
    manager.start();
    store.set(KeyCombo{96, false, false, true, false}, HotkeyAction::snapLeftHalf); // ⌃F5
    EXPECT_EQ(press(key(96, {false, false, true, false})), Fired{"Left Half"});
    EXPECT_EQ(press(key(123, kCtrlAlt)), Fired{});
}

TEST_F(Hotkeys, EqualBindingsFireTheEarlierActionOnly) {
    manager.start();
    store.set(store.combo(HotkeyAction::snapRightHalf), HotkeyAction::snapLeftHalf);
    EXPECT_EQ(press(key(124, kCtrlAlt)), Fired{"Left Half"});
}

TEST_F(Hotkeys, UntrustedSessionRetriesEveryOneAndAHalfSeconds) {
    p.perms.trusted = false;
    manager.start();
    EXPECT_TRUE(p.inputMonitors.empty());
    EXPECT_TRUE(manager.isRetrying());
    p.clock.advance(1500ms);
    p.clock.advance(1500ms);
    EXPECT_TRUE(p.inputMonitors.empty()); // still untrusted: nothing made

    p.perms.trusted = true;
    p.clock.advance(1499ms);
    EXPECT_TRUE(p.inputMonitors.empty()); // not before the next firing
    p.clock.advance(1ms);
    ASSERT_TRUE(monitor());
    EXPECT_TRUE(manager.isListening());
    EXPECT_FALSE(manager.isRetrying());
    EXPECT_EQ(press(key(123, kCtrlAlt)), Fired{"Left Half"});
}

TEST_F(Hotkeys, RefusedMonitorRetriesUntilItStarts) {
    p.inputAvailable = false;
    manager.start();
    EXPECT_FALSE(manager.isListening());
    EXPECT_TRUE(manager.isRetrying());
    p.clock.advance(1500ms);
    EXPECT_FALSE(manager.isListening());
    EXPECT_TRUE(manager.isRetrying());

    p.inputAvailable = true;
    p.clock.advance(1500ms);
    EXPECT_TRUE(manager.isListening());
    EXPECT_FALSE(manager.isRetrying());
    EXPECT_EQ(p.clock.activeTimerCount(), 0u);
}

TEST_F(Hotkeys, StopEndsListeningAndTheRetry) {
    HotkeyManager::setCurrent(&manager);
    p.perms.trusted = false;
    manager.start();
    manager.stop();
    EXPECT_EQ(p.clock.activeTimerCount(), 0u);
    EXPECT_EQ(HotkeyManager::current(), nullptr);
    p.perms.trusted = true;
    manager.start();
    manager.stop();
    EXPECT_TRUE(p.inputMonitors.empty()); // the monitor was released
}

namespace {
// Collects the kelo.app messages a block logs.
struct LogCapture {
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture() {
        lines.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { lines << m; });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    int count(const QString& part) const {
        int n = 0;
        for (const QString& l : lines)
            n += l.contains(part) ? 1 : 0;
        return n;
    }
};

const kelo::platform::KeyChord kCtrlAltLeft{123, kCtrlAlt};
const kelo::platform::KeyChord kCtrlAltRight{124, kCtrlAlt};
} // namespace

TEST_F(Hotkeys, ACombinationTheWindowManagerHoldsIsLeftToItAndSaidOnce) {
    p.grabs.held = {kCtrlAltLeft, kCtrlAltRight};
    LogCapture log;
    manager.start();
    EXPECT_EQ(press(key(123, kCtrlAlt)), Fired{});
    EXPECT_EQ(press(key(124, kCtrlAlt)), Fired{});
    EXPECT_EQ(press(key(36, kCtrlAlt)), Fired{"Maximize"}); // nobody holds this one

    ASSERT_EQ(log.count("taken by the window manager (Openbox)"), 1)
        << log.lines.join('\n').toStdString();
    EXPECT_EQ(log.count("Ctrl+Alt+Left (Left Half), Ctrl+Alt+Right (Right Half)"), 1);
    EXPECT_EQ(log.count("shortcutMap"), 1);

    // A probe that finds the same again says nothing more.
    p.grabs.announceChange();
    p.clock.advance(HotkeyManager::kRegrabSettle);
    EXPECT_EQ(log.count("taken by"), 1);
}

TEST_F(Hotkeys, RebindingAHeldActionToFreeKeysMakesItWork) {
    p.grabs.held = {kCtrlAltLeft};
    manager.start();
    int probes = p.grabs.probes;
    store.set(KeyCombo{96, false, true, true, false}, HotkeyAction::snapLeftHalf); // ⌃⌥F5
    store.set(KeyCombo{97, false, true, true, false}, HotkeyAction::snapRightHalf);
    p.clock.runPosted();
    EXPECT_EQ(p.grabs.probes, probes + 1); // one probe for the burst of saves
    EXPECT_TRUE(manager.heldBindings().held().empty());
    EXPECT_EQ(press(key(96, kCtrlAlt)), Fired{"Left Half"});
}

TEST_F(Hotkeys, AKeymapOrWindowManagerChangeProbesAgainOnceTheGrabsSettle) {
    manager.start();
    EXPECT_EQ(press(key(123, kCtrlAlt)), Fired{"Left Half"});
    // A new window manager takes the key; its change notices come in a burst.
    p.grabs.held = {kCtrlAltLeft};
    int probes = p.grabs.probes;
    p.grabs.announceChange();
    p.clock.advance(200ms);
    p.grabs.announceChange();
    p.clock.advance(HotkeyManager::kRegrabSettle - 1ms);
    EXPECT_EQ(p.grabs.probes, probes);
    p.clock.advance(1ms);
    EXPECT_EQ(p.grabs.probes, probes + 1);
    EXPECT_EQ(press(key(123, kCtrlAlt)), Fired{});

    // And when it lets go again.
    p.grabs.held.clear();
    p.grabs.announceChange();
    p.clock.advance(HotkeyManager::kRegrabSettle);
    EXPECT_EQ(press(key(123, kCtrlAlt)), Fired{"Left Half"});
}

TEST_F(Hotkeys, NothingIsProbedBeforeListeningStarts) {
    p.perms.trusted = false;
    manager.start();
    p.grabs.announceChange();
    p.clock.advance(HotkeyManager::kRegrabSettle);
    EXPECT_EQ(p.grabs.probes, 0);
}

TEST(HeldBindings, NamesTheHolderAndTheKeysAsThisDesktopCaptionsThem) {
    kelo::test::FakeKeyGrabs grabs;
    HeldBindings held(grabs);
    grabs.held = {{49, {false, true, false, false}}}; // Alt+Space
    EXPECT_EQ(held.holder(KeyCombo{49, false, true, false, false}), QString("Openbox"));
    EXPECT_EQ(held.holder(KeyCombo{49, true, true, false, false}), std::nullopt);
    grabs.wmName.clear();
    EXPECT_EQ(held.holder(KeyCombo{49, false, true, false, false}), QString("another program"));

    struct Case {
        KeyCombo combo;
        const char* want;
    } cases[] = {
        {{123, false, true, true, false}, "Ctrl+Alt+Left"},
        {{36, false, true, true, false}, "Ctrl+Alt+Return"},
        {{47, false, true, true, true}, "Ctrl+Alt+Shift+."},
        {{49, true, true, false, false}, "Alt+Super+Space"},
        {{10, false, false, true, false}, "Ctrl+Key 10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeldBindings::keysText(c.combo), QString::fromUtf8(c.want));
    EXPECT_TRUE(
        HeldBindings::message({{HotkeyAction::toggleSwitcher, {49, false, true, false, false}}}, {})
            .startsWith("key combinations taken by another program, left to it: Alt+Space "
                        "(Open app switcher)."));
}
