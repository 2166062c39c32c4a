/*
 * Turns a key combination into the text shown for it and decides which key codes a binding may
 * hold. Codes are looked up in a table of named positions. When a layout is given, it supplies the
 * character for a position first, and the US name or "Key <code>" is the fallback. displayString
 * without a layout reads the running platform's layout through currentLayout.
 */
#include "app/KeyCombo.h"

#include "platform/KeyboardLayout.h"
#include "platform/Platform.h"

#include <array>
#include <utility>

namespace kelo::app {

namespace {
// The named key positions (the stored codes are the ANSI key positions).
constexpr std::array<std::pair<std::int64_t, const char*>, 68> kKeyNames{{
    {0, "A"},     {1, "S"},      {2, "D"},          {3, "F"},    {4, "H"},    {5, "G"},
    {6, "Z"},     {7, "X"},      {8, "C"},          {9, "V"},    {11, "B"},   {12, "Q"},
    {13, "W"},    {14, "E"},     {15, "R"},         {16, "Y"},   {17, "T"},   {31, "O"},
    {32, "U"},    {34, "I"},     {35, "P"},         {37, "L"},   {38, "J"},   {40, "K"},
    {45, "N"},    {46, "M"},     {18, "1"},         {19, "2"},   {20, "3"},   {21, "4"},
    {23, "5"},    {22, "6"},     {26, "7"},         {28, "8"},   {25, "9"},   {29, "0"},
    {24, "="},    {27, "-"},     {30, "]"},         {33, "["},   {39, "'"},   {41, ";"},
    {42, "\\"},   {43, ","},     {44, "/"},         {47, "."},   {50, "`"},   {36, "Return"},
    {48, "Tab"},  {49, "Space"}, {51, "Backspace"}, {53, "Esc"}, {123, "←"},  {124, "→"},
    {125, "↓"},   {126, "↑"},    {122, "F1"},       {120, "F2"}, {99, "F3"},  {118, "F4"},
    {96, "F5"},   {97, "F6"},    {98, "F7"},        {100, "F8"}, {101, "F9"}, {109, "F10"},
    {103, "F11"}, {111, "F12"},
}};
} // namespace

QString KeyCombo::keyName(std::int64_t keyCode) {
    for (const auto& [code, name] : kKeyNames)
        if (code == keyCode)
            return QString::fromUtf8(name);
    // An unnamed code shows as its number: 1038 gives "Key 1038".
    return QStringLiteral("Key %1").arg(keyCode);
}

bool KeyCombo::isBindableKeyCode(std::int64_t keyCode) {
    // X keycodes run from 8 to 255.
    if (keyCode >= kXKeycodeBase + 8 && keyCode <= kXKeycodeBase + 255)
        return true;
    for (const auto& entry : kKeyNames)
        if (entry.first == keyCode)
            return true;
    return false;
}

QString KeyCombo::keyName(std::int64_t keyCode, const platform::KeyboardLayout* layout) {
    // No layout, or an empty character from it, falls back to the US name, which covers keys that
    // give no character.
    const QString given = layout ? platform::shortcutCharacter(*layout, keyCode) : QString();
    if (given.isEmpty())
        return keyName(keyCode);
    // Keycaps show letters in capitals; one that has no single capital (ß) as it is.
    const QString upper = given.toUpper();
    // toUpper turns "j" into "J", but "ß" into "SS", two characters for one; the size check keeps
    // "ß" as it is.
    return upper.size() == given.size() ? upper : given;
}

const platform::KeyboardLayout* KeyCombo::currentLayout() {
    return platform::Platform::hasCurrent() ? &platform::Platform::current().keyboardLayout()
                                            : nullptr;
}

QString KeyCombo::displayString() const {
    return displayString(currentLayout());
}

QString KeyCombo::displayString(const platform::KeyboardLayout* layout) const {
    // The words on a PC keyboard's keycaps, joined as desktops write shortcuts.
    QString s;
    if (control)
        s += QStringLiteral("Ctrl+");
    if (option)
        s += QStringLiteral("Alt+");
    if (shift)
        s += QStringLiteral("Shift+");
    if (command)
        s += QStringLiteral("Super+");
    return s + keyName(keyCode, layout);
}

} // namespace kelo::app
