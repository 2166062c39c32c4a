/*
 * Tests ShortcutStore against a FakePlatform whose settings store is an in-memory map. A test may
 * first put a raw value under "shortcutMap" and then build a ShortcutStore, which reads that value
 * when it is constructed. The stored form is a flat JSON array that alternates an action's raw
 * name with an object holding keyCode and the command, option, control and shift flags, kept as a
 * byte array. If any pair is bad, the whole map falls back to the defaults. Both save and set
 * write the store; setMap only replaces the map and signals the change.
 */
#include "app/ShortcutStore.h"

#include "FakePlatform.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::app;
using kelo::test::FakePlatform;

namespace {

// A stored map that puts Ctrl+Alt and the key `code` on snapLeftHalf.
QByteArray leftHalfOn(int code) {
    // Option and control are true and the rest false, so the one pair shows as Ctrl+Alt plus the
    // named key; only the code changes between the range cases below.
    return R"(["snapLeftHalf",{"keyCode":)" + QByteArray::number(code) +
           R"(,"command":false,"option":true,"control":true,"shift":false}])";
}

// The fixture's store() must run before a ShortcutStore is built, because the constructor is where
// the stored value is read.
struct Store : ::testing::Test {
    FakePlatform p;
    void store(const QByteArray& data) { p.settingsStore.values.insert("shortcutMap", data); }
};

} // namespace

// All 15 actions appear in allHotkeyActions order, so this expected string pins both each default
// and the order of the actions.
TEST_F(Store, DefaultsShowTheirDisplayStringsInActionOrder) {
    ShortcutStore s(p.settings);
    QStringList shown;
    for (auto action : allHotkeyActions())
        shown << s.combo(action).displayString();
    EXPECT_EQ(shown.join(' ').toStdString(),
              "Ctrl+Alt+Super+Space Alt+Super+V Alt+Super+Space Ctrl+Alt+Super+← "
              "Ctrl+Alt+Super+→ Ctrl+Alt+Super+↑ Ctrl+Alt+Super+↓ Ctrl+Alt+Super+U "
              "Ctrl+Alt+Super+I Ctrl+Alt+Super+J Ctrl+Alt+Super+K Ctrl+Alt+Super+Return "
              "Ctrl+Alt+Super+C Ctrl+Alt+Super+. Ctrl+Alt+Super+,");
    // The defaults exist only in memory until something saves.
    EXPECT_TRUE(p.settingsStore.values.isEmpty()); // nothing written at creation
}

TEST_F(Store, DisplayStringOrderAndKeyNames) {
    // The modifiers as PC keycaps name them, always in this order.
    EXPECT_EQ(KeyCombo({0, true, true, true, true}).displayString().toStdString(),
              "Ctrl+Alt+Shift+Super+A");
    // The KeyCombo fields run keyCode, command, option, control, shift: command maps to Super,
    // option to Alt, control to Ctrl. Here 53 with command and option gives "Alt+Super+Esc".
    EXPECT_EQ(KeyCombo({53, true, true, false, false}).displayString().toStdString(),
              "Alt+Super+Esc");
    // A code with no name falls back to "Key " and the number, negative codes included, as 10 and
    // -1 show.
    struct Case {
        std::int64_t code;
        const char* name;
    } cases[] = {{10, "Key 10"}, {-1, "Key -1"}, {49, "Space"},     {36, "Return"},
                 {53, "Esc"},    {48, "Tab"},    {51, "Backspace"}, {42, "\\"},
                 {29, "0"},      {111, "F12"},   {122, "F1"},       {126, "↑"}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyCombo::keyName(c.code).toStdString(), c.name) << c.code;
}

TEST_F(Store, ActionsMapOntoLayoutsAndTitles) {
    EXPECT_EQ(windowLayout(HotkeyAction::snapLeftHalf), windows::WindowLayout::leftHalf);
    EXPECT_EQ(windowLayout(HotkeyAction::snapCenter), windows::WindowLayout::center);
    EXPECT_EQ(windowLayout(HotkeyAction::growWindow), std::nullopt);
    EXPECT_EQ(windowLayout(HotkeyAction::toggleSwitcher), std::nullopt);
    // Casting 3..12 relies on the enum order: these ten actions are the snaps, and each has a
    // layout whose title the action reuses.
    for (int i = 3; i <= 12; ++i) {
        auto a = static_cast<HotkeyAction>(i);
        EXPECT_EQ(title(a), windows::title(*windowLayout(a)));
    }
    EXPECT_EQ(hotkeyActionFromRawValue("growWindow"), HotkeyAction::growWindow);
    // Raw values match case-sensitively, so a capitalised name is not an action.
    EXPECT_EQ(hotkeyActionFromRawValue("GrowWindow"), std::nullopt);
}

// The decoder checks every pair. The value must be an array of even length with a known action
// name, and an object holding all five keys with the exact JSON types. Keys may come in any order,
// and extra keys are ignored. The keyCode must be whole and bindable: the bounds cases accept 1008
// and 1255 but reject 1007 and 1256.
TEST_F(Store, ReadsOnlyTheExactStoredForm) {
    const QByteArray left =
        R"("snapLeftHalf",{"keyCode":0,"command":true,"option":false,"control":false,"shift":false})";
    const QByteArray grow =
        R"("growWindow",{"shift":true,"keyCode":24,"control":false,"option":true,"command":false,"extra":1})";
    struct Case {
        const char* name;
        QByteArray data;
        bool read;
    } cases[] = {
        {"two pairs, keys in any order, other keys ignored", "[" + left + "," + grow + "]", true},
        {"empty array", "[]", true},
        {"unknown action",
         R"(["snapSideways",{"keyCode":1,"command":false,"option":false,"control":false,"shift":false}])",
         false},
        {"odd length", "[" + left + ",\"growWindow\"]", false},
        {"top-level object",
         R"({"snapLeftHalf":{"keyCode":0,"command":true,"option":false,"control":false,"shift":false}})",
         false},
        {"keyCode as a string",
         R"(["snapLeftHalf",{"keyCode":"0","command":true,"option":false,"control":false,"shift":false}])",
         false},
        {"keyCode not whole",
         R"(["snapLeftHalf",{"keyCode":1.5,"command":true,"option":false,"control":false,"shift":false}])",
         false},
        {"flag as a number",
         R"(["snapLeftHalf",{"keyCode":0,"command":1,"option":false,"control":false,"shift":false}])",
         false},
        {"missing key",
         R"(["snapLeftHalf",{"keyCode":0,"command":true,"option":false,"control":false}])", false},
        {"action not a string",
         R"([3,{"keyCode":0,"command":true,"option":false,"control":false,"shift":false}])", false},
        {"combination not an object", R"(["snapLeftHalf",[0,true,false,false,false]])", false},
        {"not JSON", "snapLeftHalf=ctrl+a", false},
        {"truncated JSON", "[" + left, false},
        {"no position code (-1)", leftHalfOn(-1), false},
        {"a code outside the named positions", leftHalfOn(10), false},
        {"below the X keycodes", leftHalfOn(1007), false},
        {"above the X keycodes", leftHalfOn(1256), false},
        {"the lowest X keycode", leftHalfOn(1008), true},
        {"the highest X keycode", leftHalfOn(1255), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only success or failure is checked per case; the contents of a successful decode are
        // checked once below.
        EXPECT_EQ(ShortcutStore::decode(c.data).has_value(), c.read);
    }
    auto two = ShortcutStore::decode("[" + left + "," + grow + "]");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size(), 2u);
    // In the JSON, shift and option are true, so the aggregate's second and fourth flags (option,
    // shift) are the true ones.
    EXPECT_EQ(two->at(HotkeyAction::growWindow), (KeyCombo{24, false, true, false, true}));
}

// Only stored actions are overridden: 15 actions minus the 2 stored leaves 13 still on their
// defaults. save then writes every action, not just the changed ones.
TEST_F(Store, TwoStoredPairsOverrideOnlyThoseAndSaveWritesAllFifteen) {
    store(
        R"(["snapLeftHalf",{"keyCode":0,"command":true,"option":false,"control":false,"shift":false},)"
        R"("snapCenter",{"keyCode":1,"command":false,"option":true,"control":true,"shift":false}])");
    ShortcutStore s(p.settings);
    EXPECT_EQ(s.combo(HotkeyAction::snapLeftHalf).displayString().toStdString(), "Super+A");
    EXPECT_EQ(s.combo(HotkeyAction::snapCenter).displayString().toStdString(), "Ctrl+Alt+S");
    EXPECT_FALSE(s.isDefault(HotkeyAction::snapLeftHalf));
    int defaults = 0;
    for (auto a : allHotkeyActions())
        defaults += s.isDefault(a);
    EXPECT_EQ(defaults, 13);

    s.save();
    auto data = p.settingsStore.values.value("shortcutMap");
    // A QString holding the same JSON would not be read back (see StoredStringIsNotData), so the
    // byte-array type matters.
    ASSERT_EQ(data.typeId(), QMetaType::QByteArray); // binary data, not a string
    auto doc = QJsonDocument::fromJson(data.toByteArray());
    ASSERT_TRUE(doc.isArray());
    // 15 actions, each written as a name plus an object, give 30 elements; the first name is the
    // first action in allHotkeyActions.
    EXPECT_EQ(doc.array().size(), 30);
    EXPECT_EQ(doc.array().at(0).toString(), "toggleSwitcher");
    EXPECT_EQ(*ShortcutStore::decode(data.toByteArray()), s.map());
}

TEST_F(Store, UnreadableDataGivesDefaultsAndStaysUntilTheNextSave) {
    store("[\"snapLeftHalf\"]");
    ShortcutStore s(p.settings);
    EXPECT_EQ(s.map(), ShortcutStore::defaults());
    // Falling back to defaults does not rewrite the store, so the bad raw value stays until
    // something saves.
    EXPECT_EQ(p.settingsStore.values.value("shortcutMap").toByteArray(), "[\"snapLeftHalf\"]");
}

TEST_F(Store, StoredStringIsNotData) {
    // An INI file edited by hand: a plain string is not the stored form.
    p.settingsStore.values.insert(
        "shortcutMap",
        QString(
            R"(["snapLeftHalf",{"keyCode":0,"command":true,"option":false,"control":false,"shift":false}])"));
    ShortcutStore s(p.settings);
    EXPECT_EQ(s.map(), ShortcutStore::defaults());
}

// A single bad pair drops the whole map, so snapCenter's valid pair is lost along with
// snapMaximize's -1.
TEST_F(Store, AStoredCodeOfNoKeyKeepsTheDefaults) {
    // -1 is what the input monitor reports for a key without a position code: as a
    // binding it would fire on every such key held with ⌃⌥.
    store(
        R"(["snapMaximize",{"keyCode":-1,"command":false,"option":true,"control":true,"shift":false},)"
        R"("snapCenter",{"keyCode":1,"command":false,"option":true,"control":true,"shift":false}])");
    ShortcutStore s(p.settings);
    EXPECT_EQ(s.map(), ShortcutStore::defaults());
    // Because the map fell back to defaults, no binding built from it may carry an unbindable
    // code.
    for (const Binding& b : s.activeBindings())
        EXPECT_TRUE(KeyCombo::isBindableKeyCode(b.second.keyCode)) << b.second.keyCode;
}

TEST_F(Store, DuplicateActionTakesItsLaterCombination) {
    store(
        R"(["snapCenter",{"keyCode":1,"command":false,"option":true,"control":true,"shift":false},)"
        R"("snapCenter",{"keyCode":2,"command":false,"option":true,"control":true,"shift":false}])");
    ShortcutStore s(p.settings);
    // With a repeated action, the later pair overwrites the earlier one.
    EXPECT_EQ(s.combo(HotkeyAction::snapCenter).keyCode, 2);
}

// conflict reports which action already holds a combination, ignoring the one being edited. A
// combination no action holds yields nullopt.
TEST_F(Store, ConflictSkipsTheExcludedAction) {
    ShortcutStore s(p.settings);
    auto optSpace = s.combo(HotkeyAction::toggleSwitcher);
    EXPECT_EQ(s.conflict(optSpace, HotkeyAction::toggleSwitcher), std::nullopt);
    EXPECT_EQ(s.conflict(optSpace, HotkeyAction::clipboardHistory), HotkeyAction::toggleSwitcher);
    EXPECT_EQ(s.conflict(KeyCombo{10, true, true, true, true}, HotkeyAction::growWindow),
              std::nullopt);
}

TEST_F(Store, SetAndResetSaveAndRebuildTheBindings) {
    ShortcutStore s(p.settings);
    int changes = 0;
    QObject::connect(&s, &ShortcutStore::mapChanged, [&] { ++changes; });
    KeyCombo f5{96, false, false, true, false};
    // set both notifies and writes the store, and the new combination appears in activeBindings at
    // once.
    s.set(f5, HotkeyAction::snapMaximize);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(p.settingsStore.values.contains("shortcutMap"));
    // The iterator points into the current binding list. The checks below rely on setMap leaving
    // that list untouched until save rebuilds it.
    auto bound =
        std::find_if(s.activeBindings().begin(), s.activeBindings().end(),
                     [](const Binding& b) { return b.first == HotkeyAction::snapMaximize; });
    ASSERT_NE(bound, s.activeBindings().end());
    EXPECT_EQ(bound->second, f5);

    // Assigning the map does not rebuild the bindings; save does.
    s.setMap(ShortcutStore::defaults());
    EXPECT_EQ(changes, 2);
    s.setMap(ShortcutStore::defaults());
    EXPECT_EQ(changes, 2); // equal map: no notice
    EXPECT_EQ(bound->second, f5);
    s.save();
    // After save, the active list equals bindingList of the map, so a stale list cannot survive a
    // save.
    EXPECT_EQ(ShortcutStore::bindingList(s.map()), s.activeBindings());

    // Nothing stops two actions sharing a combination; the caller checks.
    s.set(s.combo(HotkeyAction::snapLeftHalf), HotkeyAction::snapRightHalf);
    EXPECT_EQ(s.conflict(s.combo(HotkeyAction::snapLeftHalf), HotkeyAction::snapLeftHalf),
              HotkeyAction::snapRightHalf);
}
