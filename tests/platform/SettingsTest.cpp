#include "FakeDesktop.h"
#include "platform/Settings.h"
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
        s.setValue("shortcutMap", QByteArray("[\"a\",{}]\x00\xff", 11));
    }
    platform::IniSettingsBackend backend(path);
    Settings s(backend);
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
    EXPECT_EQ(changes, 3);
}
