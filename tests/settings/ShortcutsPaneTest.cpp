/*
 * Tests ShortcutsSettingsView on its own, with every outside dependency replaced by hooks the
 * fixture controls. Monitor creation goes over the fake platform's input monitors, window focus
 * comes from a flag, the two "held by" lookups come from optional fields, and hotkey suspension is
 * logged as a list of calls. Key presses are played only into the monitors that are running, so
 * only a live recording sees them. The tests follow a recording from toggleRecording through
 * refused or accepted presses into the store, then cover the delayed resume of the hotkeys, resets
 * and restores, the row lists, conflict notices, and key names that follow the keyboard layout.
 */
#include "settings/ShortcutsSettingsView.h"

#include "FakePlatform.h"
#include "KeyboardLayouts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::settings;
using app::HotkeyAction;
using app::KeyCombo;
using app::ShortcutStore;
using platform::KeyEvent;
using platform::Modifiers;

namespace {

// Key position codes.
constexpr std::int64_t kA = 0, kH = 4, kL = 37, kEscape = 53, kLeft = 123, kSpace = 49;
const Modifiers kNone{};
// The flags run in KeyCombo's order: command, option, control, shift. These display as Super, Alt,
// Ctrl and Shift, so this is Ctrl+Alt.
const Modifiers kCtrlAlt{false, true, true, false};
const Modifiers kCtrlAltSuper{true, true, true, false}; // the default snaps'
const Modifiers kAlt{false, true, false, false};

// Each hook reads a fixture field at call time, so a test changes the view's surroundings mid-run
// by assigning active, wmHolds or heldByWm.
struct Recorder : ::testing::Test {
    test::FakePlatform p;
    ShortcutStore store{p.settings};
    // What the windowActive hook answers. Presses that arrive while it is false are ignored by the
    // recorder.
    bool active = true;
    // One entry per suspendHotkeys call: true when the hotkeys are held back, false when they act
    // again.
    std::vector<bool> suspensions;
    std::optional<QString> wmHolds; // what the window manager answers for Ctrl+Alt+L
    int monitorsMade = 0;
    std::optional<KeyCombo> heldByWm; // what Kelo's hotkeys found the window manager holds
    std::unique_ptr<ShortcutsSettingsView> view;

    void SetUp() override {
        ShortcutsSettingsView::Hooks hooks;
        hooks.makeMonitor = [this] {
            ++monitorsMade;
            return p.createInputMonitor();
        };
        hooks.windowActive = [this] { return active; };
        // Only Ctrl+Alt+L can be reported as held, and only while wmHolds is set. Every other
        // combination is free.
        hooks.holder = [this](const KeyCombo& c) -> std::optional<QString> {
            if (c == KeyCombo{kL, false, true, true, false})
                return wmHolds;
            return std::nullopt;
        };
        hooks.suspendHotkeys = [this](bool hold) { suspensions.push_back(hold); };
        // Answers a window manager name for the one combination in heldByWm and nothing for any
        // other.
        hooks.heldBy = [this](const KeyCombo& c) -> std::optional<QString> {
            if (heldByWm && c == *heldByWm)
                return QStringLiteral("Openbox");
            return std::nullopt;
        };
        // view is declared last, so it is destroyed before the store, the platform and the fields
        // its hooks capture.
        view = std::make_unique<ShortcutsSettingsView>(store, p.clock, std::move(hooks));
    }

    // Gives the first running monitor, or null. A stopped monitor can stay in p.inputMonitors
    // until posted work removes it.
    platform::InputMonitor* liveMonitor() {
        for (auto* m : p.inputMonitors)
            if (m->isRunning())
                return m;
        return nullptr;
    }
    // A key press as the desktop's keyboard monitor reports it.
    void press(std::int64_t code, Modifiers m, bool repeat = false) {
        KeyEvent e;
        e.keyCode = code;
        e.modifiers = m;
        e.autoRepeat = repeat;
        // Only running monitors get the press, so after a recording ends the press reaches
        // nothing.
        for (auto* monitor : p.inputMonitors)
            if (monitor->isRunning())
                monitor->playKeyDown(e);
    }
    // The view takes the action as an int, the way the QML side passes it.
    void record(HotkeyAction a) { view->toggleRecording(int(a)); }
};

} // namespace

TEST_F(Recorder, ALetterAloneAsksForAModifierThenTheComboIsStored) {
    record(HotkeyAction::snapLeftHalf);
    ASSERT_EQ(view->recording(), HotkeyAction::snapLeftHalf);
    ASSERT_TRUE(liveMonitor());
    EXPECT_EQ(suspensions, std::vector<bool>{true}) << "Kelo's hotkeys are held back";

    // A key with no modifier is refused with a notice, but the recording stays open.
    press(kH, kNone);
    EXPECT_EQ(view->notice(),
              QStringLiteral("Shortcuts need at least one modifier (Ctrl, Alt, Shift or Super)."));
    EXPECT_EQ(view->recording(), HotkeyAction::snapLeftHalf) << "the recording goes on";

    press(kH, kCtrlAlt);
    EXPECT_EQ(store.combo(HotkeyAction::snapLeftHalf), (KeyCombo{kH, false, true, true, false}));
    EXPECT_FALSE(store.isDefault(HotkeyAction::snapLeftHalf));
    EXPECT_TRUE(view->notice().isEmpty());
    EXPECT_FALSE(view->recording());
    // The monitor is removed by posted work, not at once, so runPosted must run before liveMonitor
    // can report none.
    p.clock.runPosted();
    EXPECT_FALSE(liveMonitor()) << "the monitor is removed";
    EXPECT_EQ(store.activeBindings(), ShortcutStore::bindingList(store.map()))
        << "saved: the hotkeys see it at once";
    EXPECT_TRUE(p.settings.dataValue("shortcutMap"));

    // The hotkeys act again only once the recorded key's own press is past them.
    EXPECT_TRUE(view->holdsKeys());
    // One millisecond short of the delay nothing has resumed. The last 1 ms adds the false, so the
    // resume comes exactly kHotkeyResumeDelay after the store.
    p.clock.advance(ShortcutsSettingsView::kHotkeyResumeDelay - 1ms);
    EXPECT_EQ(suspensions, std::vector<bool>{true});
    p.clock.advance(1ms);
    EXPECT_EQ(suspensions, (std::vector<bool>{true, false}));
    EXPECT_FALSE(view->holdsKeys());
}

TEST_F(Recorder, EscapeAloneCancelsAndAltEscapeIsRecorded) {
    const KeyCombo before = store.combo(HotkeyAction::snapCenter);
    record(HotkeyAction::snapCenter);
    // Escape without a modifier cancels before the modifier rule applies, which is why no notice
    // is left.
    press(kEscape, kNone);
    EXPECT_FALSE(view->recording());
    EXPECT_EQ(store.combo(HotkeyAction::snapCenter), before);
    EXPECT_TRUE(view->notice().isEmpty());

    record(HotkeyAction::snapCenter);
    // With a modifier, Escape is an ordinary key and is stored.
    press(kEscape, kAlt);
    EXPECT_FALSE(view->recording());
    EXPECT_EQ(store.combo(HotkeyAction::snapCenter).displayString(), QStringLiteral("Alt+Esc"));
}

TEST_F(Recorder, KeysItCannotStoreOrDidNotSeeAreIgnored) {
    const KeyCombo before = store.combo(HotkeyAction::snapTopHalf);
    record(HotkeyAction::snapTopHalf);
    press(-1, kCtrlAlt);       // a key with no position code
    press(kH, kCtrlAlt, true); // a repeat of a key held since before
    active = false;
    press(kH, kCtrlAlt); // typed into another application
    // None of the three presses stored anything, ended the recording or set a notice.
    EXPECT_EQ(store.combo(HotkeyAction::snapTopHalf), before);
    EXPECT_EQ(view->recording(), HotkeyAction::snapTopHalf);
    EXPECT_TRUE(view->notice().isEmpty());
    active = true;
    // Once the window is active again the same press is taken, so the earlier one was refused for
    // focus alone.
    press(kH, kCtrlAlt);
    EXPECT_FALSE(view->recording());
}

TEST_F(Recorder, AComboAnotherActionHoldsIsRefusedWithItsTitle) {
    record(HotkeyAction::snapRightHalf);
    // kLeft with Ctrl+Alt+Super is Left Half's default, so Right Half cannot take it while Left
    // Half holds it.
    press(kLeft, kCtrlAltSuper);
    EXPECT_EQ(view->notice(), QStringLiteral("Ctrl+Alt+Super+← is already used by “Left Half”."));
    EXPECT_EQ(view->recording(), HotkeyAction::snapRightHalf);
    EXPECT_EQ(store.combo(HotkeyAction::snapRightHalf),
              ShortcutStore::defaults().at(HotkeyAction::snapRightHalf));

    // Its own combination is no conflict: stored again, and the recording ends.
    press(123 + 1, kCtrlAltSuper);
    // The press one position past kLeft matched Right Half's own default, so the recording closed
    // and isDefault holds again.
    EXPECT_FALSE(view->recording());
    EXPECT_TRUE(store.isDefault(HotkeyAction::snapRightHalf));
    EXPECT_TRUE(view->notice().isEmpty());
}

TEST_F(Recorder, AComboTheWindowManagerHoldsIsRefusedWithItsName) {
    wmHolds = QStringLiteral("Openbox");
    record(HotkeyAction::snapTopLeft);
    // The holder hook reports Ctrl+Alt+L while wmHolds is set, so the press is refused with the
    // window manager's name.
    press(kL, kCtrlAlt);
    EXPECT_EQ(view->notice(), QStringLiteral("Ctrl+Alt+L is already used by “Openbox”."));
    EXPECT_EQ(view->recording(), HotkeyAction::snapTopLeft);
    // Clearing wmHolds frees the combination, and the same press is then taken.
    wmHolds.reset();
    press(kL, kCtrlAlt);
    EXPECT_FALSE(view->recording());
}

TEST_F(Recorder, ClicksMoveOrEndTheRecordingAndLeavingThePaneEndsIt) {
    record(HotkeyAction::snapLeftHalf);
    press(kA, kNone);
    ASSERT_FALSE(view->notice().isEmpty());
    record(HotkeyAction::growWindow);
    EXPECT_EQ(view->recording(), HotkeyAction::growWindow);
    EXPECT_TRUE(view->notice().isEmpty()) << "a new recording clears the notice";
    p.clock.runPosted();
    // After the posted work runs only one monitor remains, so moving to another row replaced the
    // monitor rather than adding one.
    EXPECT_EQ(p.inputMonitors.size(), 1u) << "one monitor at a time";
    record(HotkeyAction::growWindow);
    EXPECT_FALSE(view->recording()) << "a second click on the same row cancels";

    record(HotkeyAction::snapMaximize);
    press(kA, kNone);
    view->stopRecording(); // another tab, or the window closed
    EXPECT_FALSE(view->recording());
    EXPECT_FALSE(view->notice().isEmpty()) << "the notice stays for the pane's return";
    p.clock.runPosted();
    EXPECT_TRUE(p.inputMonitors.empty());
    const KeyCombo before = store.combo(HotkeyAction::snapMaximize);
    // No monitor runs, so this press reaches nothing and the combination stays as it was.
    press(kH, kCtrlAlt);
    EXPECT_EQ(store.combo(HotkeyAction::snapMaximize), before);
}

TEST_F(Recorder, AMonitorThatWillNotStartLeavesTheRowRecordingWithNothingReachingIt) {
    // The monitor cannot start. The row still counts as recording with no monitor behind it, and a
    // second toggle still ends it.
    p.inputAvailable = false;
    record(HotkeyAction::snapLeftHalf);
    EXPECT_EQ(view->recording(), HotkeyAction::snapLeftHalf);
    EXPECT_FALSE(view->hasMonitor());
    record(HotkeyAction::snapLeftHalf);
    EXPECT_FALSE(view->recording());
}

TEST_F(Recorder, ResetChecksConflictsAndRestoreLeavesEveryComboOnce) {
    // Left Half's default goes to Right Half; Left Half is then given Ctrl+Alt+H.
    record(HotkeyAction::snapLeftHalf);
    press(kH, kCtrlAlt);
    record(HotkeyAction::snapRightHalf);
    press(kLeft, kCtrlAltSuper);
    ASSERT_EQ(store.combo(HotkeyAction::snapRightHalf).keyCode, kLeft);
    ASSERT_FALSE(view->recording());

    // A reset is checked like a recorded combination. Left Half's default now belongs to Right
    // Half, so the reset is refused and nothing is stored.
    view->resetToDefault(int(HotkeyAction::snapLeftHalf));
    EXPECT_EQ(view->notice(), QStringLiteral("Ctrl+Alt+Super+← is already used by “Right Half”."));
    EXPECT_EQ(store.combo(HotkeyAction::snapLeftHalf).keyCode, kH) << "nothing stored";

    // Right Half's own default is free, so its reset goes through.
    view->resetToDefault(int(HotkeyAction::snapRightHalf));
    EXPECT_TRUE(store.isDefault(HotkeyAction::snapRightHalf));

    record(HotkeyAction::toggleSwitcher);
    // Space with no modifier leaves the modifier notice, and restoreDefaults keeps it along with
    // the recording.
    press(kSpace, kNone);
    const QString notice = view->notice();
    QSignalSpy rows(view.get(), &ShortcutsSettingsView::rowsChanged);
    view->restoreDefaults();
    EXPECT_GE(rows.count(), 1);
    EXPECT_EQ(view->recording(), HotkeyAction::toggleSwitcher) << "a recording goes on";
    EXPECT_EQ(view->notice(), notice);
    // Each default combination is inserted once. A second insert of the same key makes insert
    // answer false and names the action that shares it.
    std::set<std::tuple<std::int64_t, bool, bool, bool, bool>> seen;
    for (HotkeyAction a : app::allHotkeyActions()) {
        EXPECT_TRUE(store.isDefault(a));
        const KeyCombo c = store.combo(a);
        EXPECT_TRUE(seen.insert({c.keyCode, c.command, c.option, c.control, c.shift}).second)
            << app::rawValue(a).toStdString() << " shares its combination";
    }
    for (const QVariant& row : view->snapRows())
        EXPECT_TRUE(row.toMap().value("isDefault").toBool());
}

TEST_F(Recorder, RowsListTheSectionsInOrder) {
    // Three global rows, ten snap rows and two resize-step rows, each section in its own order.
    ASSERT_EQ(view->globalRows().size(), 3);
    ASSERT_EQ(view->snapRows().size(), 10);
    ASSERT_EQ(view->resizeStepRows().size(), 2);
    const QVariantMap first = view->snapRows().front().toMap();
    EXPECT_EQ(first.value("title").toString(), QStringLiteral("Left Half"));
    EXPECT_EQ(first.value("keys").toString(), QStringLiteral("Ctrl+Alt+Super+←"));
    EXPECT_EQ(view->snapRows().back().toMap().value("title").toString(), QStringLiteral("Center"));
    EXPECT_EQ(view->globalRows().front().toMap().value("title").toString(),
              QStringLiteral("Open app switcher"));
    EXPECT_EQ(view->resizeStepRows().back().toMap().value("title").toString(),
              QStringLiteral("Grow window"));
}

TEST_F(Recorder, ARowTheWindowManagerHoldsSaysSoInTheNoticesWords) {
    // The window manager is said to hold Top Half's current combination. Only that row's heldBy is
    // filled, in conflictNotice's wording.
    heldByWm = store.combo(HotkeyAction::snapTopHalf);
    auto heldBy = [&](const QVariantList& rows, const QString& title) {
        for (const QVariant& r : rows)
            if (r.toMap().value("title").toString() == title)
                return r.toMap().value("heldBy").toString();
        // A sentinel unlike any notice, so a missing row fails the comparison instead of matching
        // an empty string.
        return QStringLiteral("no such row");
    };
    EXPECT_EQ(heldBy(view->snapRows(), "Top Half"),
              QStringLiteral("Ctrl+Alt+Super+↑ is already used by “Openbox”."));
    EXPECT_EQ(heldBy(view->snapRows(), "Left Half"), QString());
    EXPECT_EQ(heldBy(view->globalRows(), "Open app switcher"), QString());
}

TEST_F(Recorder, LosingTheKeyboardEndsTheRecordingAndKelosKeysActAgain) {
    record(HotkeyAction::snapBottomHalf);
    ASSERT_EQ(suspensions, std::vector<bool>{true});
    active = false; // the user clicked into another window
    // Losing focus ends the recording, but the hotkeys still wait kHotkeyResumeDelay before they
    // resume.
    view->windowDeactivated();
    EXPECT_FALSE(view->recording());
    p.clock.advance(ShortcutsSettingsView::kHotkeyResumeDelay);
    EXPECT_EQ(suspensions, (std::vector<bool>{true, false}));
    view->windowDeactivated(); // nothing recording: nothing to do
    EXPECT_EQ(suspensions, (std::vector<bool>{true, false}));
}

TEST(ConflictNotice, UsesCurlyQuotes) {
    // The four flags after the key code are command, option, control and shift. The text orders
    // them Ctrl, Alt, Shift, Super and puts the title in curly quotes.
    EXPECT_EQ(ShortcutsSettingsView::conflictNotice(KeyCombo{123, false, true, true, false},
                                                    QStringLiteral("Left Half")),
              QStringLiteral("Ctrl+Alt+← is already used by \u201CLeft Half\u201D."));
    EXPECT_EQ(ShortcutsSettingsView::conflictNotice(KeyCombo{49, true, false, false, true},
                                                    QStringLiteral("Openbox")),
              QStringLiteral("Shift+Super+Space is already used by \u201COpenbox\u201D."));
}

// The rows, the notices and the log name the keys as the layout of the moment gives
// them, and the rows are drawn again when it changes; what is stored stays positions.
TEST_F(Recorder, KeyTextsFollowTheKeyboardsLayout) {
    auto keysOf = [&](HotkeyAction a) {
        for (const QVariant& row : view->snapRows() + view->resizeStepRows())
            if (row.toMap().value("action").toInt() == int(a))
                return row.toMap().value("keys").toString().toStdString();
        return std::string();
    };
    EXPECT_EQ(keysOf(HotkeyAction::snapCenter), "Ctrl+Alt+Super+C");
    // From here the spy counts rowsChanged, one emission per layout change.
    QSignalSpy rows(view.get(), &ShortcutsSettingsView::rowsChanged);
    p.layout.set({test::layouts::fr()});
    EXPECT_EQ(rows.count(), 1);
    // On the French layout the two resize-step keys read as : and ; while their stored positions
    // stay the same.
    EXPECT_EQ(keysOf(HotkeyAction::shrinkWindow), "Ctrl+Alt+Super+:");
    EXPECT_EQ(keysOf(HotkeyAction::growWindow), "Ctrl+Alt+Super+;");
    p.layout.set({test::layouts::dvorak()});
    EXPECT_EQ(rows.count(), 2);
    EXPECT_EQ(keysOf(HotkeyAction::snapCenter), "Ctrl+Alt+Super+J");

    // A conflict names the keys as the layout does; the combination is a position.
    record(HotkeyAction::snapRightHalf);
    press(8, kCtrlAltSuper); // the C position: the key labelled J on Dvorak
    // conflictNotice, given the layout, names position 8 as J, just as the view's own notice does.
    EXPECT_EQ(view->notice(), ShortcutsSettingsView::conflictNotice({8, true, true, true, false},
                                                                    "Center", &p.layout));
    EXPECT_TRUE(view->notice().startsWith("Ctrl+Alt+Super+J ")) << view->notice().toStdString();
    press(47, kCtrlAlt); // the "." position: V on Dvorak
    // What is stored is position 47; only its displayed text follows the layout.
    EXPECT_EQ(store.combo(HotkeyAction::snapRightHalf), (KeyCombo{47, false, true, true, false}));
    EXPECT_EQ(keysOf(HotkeyAction::snapRightHalf), "Ctrl+Alt+V");
}
