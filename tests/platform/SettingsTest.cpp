/*
 * Exercises Settings over two backends, an in-memory fake and an INI file. Registered defaults
 * answer keys that were never set, without being written. Typed reads parse whatever was stored.
 * Values survive a file round trip. The changed signal fires only when a value really changes.
 * Flag reads must turn each stored form of false, text or number, back into off after the file is
 * opened again.
 */
#include "platform/Settings.h"
#include "FakeDesktop.h"
#include "platform/linux/IniSettingsBackend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace kelo;

TEST(Settings, RegisteredDefaultsAnswerKeysNeverSet) {
    test::MemorySettingsBackend backend;
    Settings s(backend);
    s.registerDefaults({{"edgeGap", 8.0}, {"dragSnapEnabled", true}});
    EXPECT_DOUBLE_EQ(s.doubleValue("edgeGap"), 8.0);
    EXPECT_TRUE(s.boolValue("dragSnapEnabled"));
    // A key with neither a default nor a stored value reads as false and 0.0.
    EXPECT_FALSE(s.boolValue("neverRegistered"));
    EXPECT_DOUBLE_EQ(s.doubleValue("neverRegistered"), 0.0);
    EXPECT_TRUE(backend.values.isEmpty()) << "defaults are never written";
}

TEST(Settings, TypedReadsParseStoredTextAndRefuseNonNumbers) {
    struct Case {
        QVariant stored;
        double number;
        bool flag;
    } cases[] = {
        {QVariant(QString("12.5")), 12.5, true},
        {QVariant(QString("true")), 1.0, true},
        {QVariant(QString("false")), 0.0, false},
        {QVariant(QString("abc")), 0.0, false},
        {QVariant(QString("nan")), 0.0, true},
        {QVariant(std::nan("")), 0.0, true},
        {QVariant(3), 3.0, true},
        {QVariant(QByteArray("\x01\x02")), 0.0, false},
    };
    // Each case starts on a fresh backend, so no earlier value leaks in. Text "nan" and a NaN read
    // as the number 0.0 yet as true. "abc" and raw bytes read as 0.0 and false.
    for (const auto& c : cases) {
        test::MemorySettingsBackend backend;
        Settings s(backend);
        s.registerDefaults({{"k", 8.0}});
        backend.write("k", c.stored);
        EXPECT_DOUBLE_EQ(s.doubleValue("k"), c.number) << c.stored.toString().toStdString();
        EXPECT_EQ(s.boolValue("k"), c.flag) << c.stored.toString().toStdString();
    }
}

TEST(Settings, ValuesSurviveAnIniRoundTrip) {
    QTemporaryDir dir;
    QString path = dir.filePath("Kelo/Kelo.conf");
    {
        platform::IniSettingsBackend backend(path);
        Settings s(backend);
        s.setValue("edgeGap", 12.25);
        s.setValue("dragSnapEnabled", false);
        // The explicit length keeps the embedded NUL and the 0xff byte in the array. Both must
        // come back byte for byte from the file.
        s.setValue("shortcutMap", QByteArray("[\"a\",{}]\x00\xff", 11));
    }
    // The first backend ended with its block, so these reads come through a second backend on the
    // same file.
    platform::IniSettingsBackend backend(path);
    Settings s(backend);
    // A registered default of true does not override the false that was stored.
    s.registerDefaults({{"dragSnapEnabled", true}});
    EXPECT_DOUBLE_EQ(s.doubleValue("edgeGap"), 12.25);
    EXPECT_FALSE(s.boolValue("dragSnapEnabled"));
    ASSERT_TRUE(s.dataValue("shortcutMap"));
    EXPECT_EQ(*s.dataValue("shortcutMap"), QByteArray("[\"a\",{}]\x00\xff", 11));
}

TEST(Settings, ChangedIsSignalledOnlyForRealChanges) {
    test::MemorySettingsBackend backend;
    Settings s(backend);
    int changes = 0;
    QObject::connect(&s, &Settings::changed, [&] { ++changes; });
    s.setValue("a", 1);
    s.setValue("a", 1);
    s.setValue("a", 2);
    s.remove("a");
    s.remove("a");
    // The first 1 counts, the repeated 1 does not, 2 counts, and the first remove counts. Removing
    // a key that is already gone does not, so the total is 3.
    EXPECT_EQ(changes, 3);
}

// After a restart an INI file hands every flag back as text: "false" and "0"
// must stay off, or a user's "recording off" would silently turn back on.
TEST(Settings, EveryFlagReadsItsStoredFalseAfterARestart) {
    const QString flags[] = {"dragSnapEnabled", "adjacentResizeEnabled", "clipboardEnabled"};
    const QVariant offValues[] = {QVariant(false), QVariant(QString("false")),
                                  QVariant(QString("0")), QVariant(0)};
    for (const QString& key : flags) {
        for (const QVariant& off : offValues) {
            QTemporaryDir dir;
            const QString path = dir.filePath("Kelo/Kelo.conf");
            {
                platform::IniSettingsBackend backend(path);
                backend.write(key, off);
                // The value is written out before a second backend opens the file.
                backend.sync();
            }
            platform::IniSettingsBackend backend(path);
            Settings s(backend);
            s.registerDefaults({{"dragSnapEnabled", true}, {"adjacentResizeEnabled", true}});
            const std::string what = key.toStdString() + " = " + off.toString().toStdString();
            // Even with true as the fallback, each stored off value reads false, and flagValue
            // reports false rather than nothing. clipboardEnabled has no registered default here.
            EXPECT_FALSE(s.boolValue(key)) << what;
            EXPECT_FALSE(s.boolValue(key, true)) << what;
            EXPECT_EQ(s.flagValue(key), std::optional(false)) << what;
        }
    }
}

TEST(Settings, AFlagThatIsMissingOrNotABooleanReadsAsItsFallback) {
    struct Case {
        std::optional<QVariant> stored;
        std::optional<bool> flag;
    } cases[] = {
        {std::nullopt, std::nullopt},          {QVariant(QString("maybe")), std::nullopt},
        {QVariant(QString("")), std::nullopt}, {QVariant(QString("nan")), std::nullopt},
        {QVariant(QString("true")), true},     {QVariant(QString(" YES ")), true},
        {QVariant(QString("1")), true},        {QVariant(true), true},
        {QVariant(QString("no")), false},
    };
    for (const auto& c : cases) {
        test::MemorySettingsBackend backend;
        Settings s(backend);
        // When nothing is stored the key stays missing. The flag is then nothing, and boolValue
        // falls back to the true it is given.
        if (c.stored)
            backend.write("clipboardEnabled", *c.stored);
        const std::string what = c.stored ? c.stored->toString().toStdString() : "missing";
        EXPECT_EQ(s.flagValue("clipboardEnabled"), c.flag) << what;
        // A value that is no boolean, such as "maybe", empty text or "nan", also takes the
        // fallback. " YES " shows that case and surrounding space are ignored.
        EXPECT_EQ(s.boolValue("clipboardEnabled", true), c.flag.value_or(true)) << what;
    }
}
