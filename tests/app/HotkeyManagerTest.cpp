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
