// Which text target a CLIPBOARD owner is asked for, and how its answer is read.

#include "platform/x11/SelectionText.h"

#include <gtest/gtest.h>

using namespace kelo::platform::x11;

namespace {

// Stands for Xlib: tells which bytes it was given.
std::optional<QString> fakeCompound(const QByteArray& bytes) {
    if (bytes == "bad")
        return std::nullopt;
    return QStringLiteral("compound:") + QString::fromLatin1(bytes.toHex());
}

} // namespace

TEST(SelectionText, TheBestOfferedTextTargetIsAskedFirst) {
    struct Case {
        std::optional<QStringList> offered;
        QStringList asked;
    };
    const std::vector<Case> cases = {
        {QStringList{"TARGETS", "text/plain"}, {"text/plain"}},
        {QStringList{"TARGETS", "TEXT"}, {"TEXT"}},
        {QStringList{"TEXT", "STRING", "TARGETS", "UTF8_STRING"},
         {"UTF8_STRING", "STRING", "TEXT"}},
        {QStringList{"text/plain", "text/plain;charset=utf-8"},
         {"text/plain;charset=utf-8", "text/plain"}},
        // MIME names ignore case, and are asked for as offered; X atom names do not.
        {QStringList{"text/plain;charset=UTF-8", "utf8_string"}, {"text/plain;charset=UTF-8"}},
        {QStringList{"TARGETS", "image/png"}, {}},
        // An unknown type list: every text target, best first.
        {std::nullopt, {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered ? c.offered->join(',').toStdString() : "unknown");
        EXPECT_EQ(textTargetsToAsk(c.offered), c.asked);
    }
}

TEST(SelectionText, AnAnswerIsReadByTheTypeTheOwnerSaysItSent) {
    // "é" in UTF-8 is C3 A9, which Latin-1 reads as "Ã©"; E9 alone is "é" in Latin-1
    // and no UTF-8 at all.
    const QByteArray utf8 = "caf\xc3\xa9";
    const QByteArray latin1 = "caf\xe9";
    struct Case {
        QByteArray bytes;
        QString sent;
        QString asked;
        std::optional<QString> text;
    };
    const std::vector<Case> cases = {
        {utf8, "UTF8_STRING", "UTF8_STRING", QStringLiteral("café")},
        {utf8, "text/plain;charset=utf-8", "text/plain;charset=utf-8", QStringLiteral("café")},
        {utf8, "text/plain;charset=UTF-8", "text/plain;charset=utf-8", QStringLiteral("café")},
        {utf8, "text/plain", "text/plain", QStringLiteral("café")},
        {latin1, "text/plain", "text/plain", QStringLiteral("café")},
        {utf8, "STRING", "STRING", QStringLiteral("cafÃ©")},
        {latin1, "STRING", "STRING", QStringLiteral("café")},
        // TEXT: the owner picks the encoding and says which.
        {utf8, "STRING", "TEXT", QStringLiteral("cafÃ©")},
        {utf8, "UTF8_STRING", "TEXT", QStringLiteral("café")},
        {latin1, "COMPOUND_TEXT", "TEXT", QStringLiteral("compound:636166e9")},
        {"bad", "COMPOUND_TEXT", "TEXT", std::nullopt},
        {utf8, "TEXT", "TEXT", QStringLiteral("café")},
        {latin1, "TEXT", "TEXT", QStringLiteral("café")},
        // A type that means nothing here: the target asked for decides.
        {utf8, "C_STRING", "STRING", QStringLiteral("cafÃ©")},
        {latin1, "", "text/plain", QStringLiteral("café")},
        {utf8, "x-odd", "UTF8_STRING", QStringLiteral("café")},
        {QByteArray(), "UTF8_STRING", "UTF8_STRING", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.sent + " for " + c.asked + ": " + c.bytes.toHex()).toStdString());
        EXPECT_EQ(decodeSelectionText(c.bytes, c.sent, c.asked, fakeCompound), c.text);
    }
}

TEST(SelectionText, CompoundTextWithoutADecoderIsNoText) {
    EXPECT_EQ(decodeSelectionText("abc", "COMPOUND_TEXT", "TEXT", {}), std::nullopt);
}
