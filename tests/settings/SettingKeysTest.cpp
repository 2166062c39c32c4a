/*
 * Checks the key table and its helpers. It covers each key's default, the range its numbers are
 * held to on read and on write, how flags are parsed, and that a fresh process reading the INI
 * file gets the same typed values. The Table fixture registers the table's defaults on a memory
 * backend. readNumber, readInteger, readFlag and readText apply a key's default and range on read,
 * while limitedValue applies the range to a value about to be written. The last test starts this
 * same test binary again as a child to read the file.
 */
#include "platform/SettingKeys.h"
#include "platform/linux/IniSettingsBackend.h"

#include "FakeDesktop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace kelo;
namespace keys = kelo::settingkeys;

namespace {

struct Table : ::testing::Test {
    test::MemorySettingsBackend backend;
    Settings settings{backend};
    void SetUp() override { registerTableDefaults(settings); }
};

} // namespace

TEST_F(Table, EveryKeyHasItsDefaultWhenAbsent) {
    // The table holds eight keys. shortcutMap has no default, so dataValue answers nothing for it.
    EXPECT_EQ(keys::all.size(), 8u);
    EXPECT_DOUBLE_EQ(readNumber(settings, keys::edgeGap), 8.0);
    EXPECT_TRUE(readFlag(settings, keys::dragSnapEnabled));
    EXPECT_TRUE(readFlag(settings, keys::adjacentResizeEnabled));
    EXPECT_EQ(readInteger(settings, keys::cleaningDuration), 60);
    EXPECT_TRUE(readFlag(settings, keys::clipboardEnabled));
    EXPECT_EQ(readInteger(settings, keys::clipboardLimit), 200);
    EXPECT_EQ(readText(settings, keys::popoverTab), QStringLiteral("overview"));
    EXPECT_FALSE(settings.dataValue(keys::shortcutMap.key()));
    // Only the first three are registered, so plain typed reads answer them too.
    EXPECT_DOUBLE_EQ(settings.doubleValue("edgeGap"), 8.0);
    EXPECT_TRUE(settings.boolValue("dragSnapEnabled"));
    // The other defaults come only through the table's read helpers, so contains reports these
    // keys as absent.
    EXPECT_FALSE(settings.contains("cleaningDuration"));
    EXPECT_FALSE(settings.contains("clipboardEnabled"));
    EXPECT_TRUE(backend.values.isEmpty()) << "defaults are never written";
    // find maps each key's text back to its own entry, and unknown text to nullptr.
    for (const SettingKey* k : keys::all)
        EXPECT_EQ(keys::find(k->key()), k);
    EXPECT_EQ(keys::find("nonsense"), nullptr);
}

TEST_F(Table, NumbersAreLimitedToTheirRangeWhereRead) {
    struct Case {
        const SettingKey* key;
        QVariant stored;
        double expected;
    } cases[] = {
        {&keys::edgeGap, 12.5, 12.5},
        {&keys::edgeGap, QString("12"), 12},
        {&keys::edgeGap, -3.0, 0},
        {&keys::edgeGap, 100.0, 40},
        {&keys::edgeGap, QString("abc"), 0},
        {&keys::edgeGap, std::nan(""), 0},
        {&keys::edgeGap, QString("nan"), 0},
        {&keys::edgeGap, INFINITY, 40},
        {&keys::edgeGap, -INFINITY, 0},
        {&keys::edgeGap, QString("inf"), 40},
        {&keys::edgeGap, QByteArray("\x01\x02"), 0},
        {&keys::cleaningDuration, 5, 15},
        {&keys::cleaningDuration, 400, 300},
        {&keys::cleaningDuration, QString("90"), 90},
        {&keys::cleaningDuration, 37.9, 37},
        {&keys::cleaningDuration, QString("soon"), 15},
        {&keys::cleaningDuration, INFINITY, 300},
        {&keys::clipboardLimit, 0, 200},
        {&keys::clipboardLimit, -7, 200},
        {&keys::clipboardLimit, 20, 50},
        {&keys::clipboardLimit, 5000, 1000},
        {&keys::clipboardLimit, QString("350"), 350},
        {&keys::clipboardLimit, std::nan(""), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key->name) + " = " + c.stored.toString().toStdString());
        // Values go straight into the backend, past any write limiting, so the read alone must
        // hold them in range. edgeGap is held to 0..40, with non-numbers and NaN at 0.
        // cleaningDuration is held to 15..300, cut toward zero (37.9 gives 37), with unreadable
        // text at 15. clipboardLimit is held to 50..1000 (20 gives 50), but zero, negatives and
        // NaN give the default 200.
        backend.values.insert(c.key->key(), c.stored);
        if (c.key->type == SettingType::Integer)
            EXPECT_EQ(readInteger(settings, *c.key), qint64(c.expected));
        else
            EXPECT_DOUBLE_EQ(readNumber(settings, *c.key), c.expected);
    }
}

TEST_F(Table, FlagsReadTextNumbersAndBooleansAlike) {
    struct Case {
        QVariant stored;
        bool expected;
    } cases[] = {
        {true, true},
        {false, false},
        {QString("true"), true},
        {QString("false"), false},
        {QString("1"), true},
        {QString("0"), false},
        {QString(" TRUE "), true},
        {QString("no"), false},
        {1, true},
        {0, false},
        {QString("maybe"), true},
        {QString(""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // A value that is no flag at all keeps the default (on, for both).
        backend.values.insert("clipboardEnabled", c.stored);
        EXPECT_EQ(readFlag(settings, keys::clipboardEnabled), c.expected);
        backend.values.insert("dragSnapEnabled", c.stored);
        EXPECT_EQ(readFlag(settings, keys::dragSnapEnabled), c.expected);
    }
}

TEST_F(Table, WritesAreLimitedAndIntegersCut) {
    // Traced: 55 is capped to 40 and NaN becomes 0. 44.9 is cut to 44, 1 is raised to 15, and 1e9
    // is capped to 1000.
    EXPECT_EQ(limitedValue(keys::edgeGap, 55).toDouble(), 40);
    EXPECT_EQ(limitedValue(keys::edgeGap, std::nan("")).toDouble(), 0);
    EXPECT_EQ(limitedValue(keys::cleaningDuration, 44.9).toLongLong(), 44);
    EXPECT_EQ(limitedValue(keys::cleaningDuration, 1).toLongLong(), 15);
    EXPECT_EQ(limitedValue(keys::clipboardLimit, 1e9).toLongLong(), 1000);
}

// The values a fresh process reads from the INI file, one per line. Run as a child
// of the test below (never on its own): a process that wrote the file would read
// Qt's in-process copy instead of the file.
TEST(SettingsFileChild, PrintsTheTypedReads) {
    const QString path = qEnvironmentVariable("KELO_SETTINGS_CHILD_FILE");
    // Without the path in the environment this test does nothing, so a normal run skips it.
    if (path.isEmpty())
        GTEST_SKIP() << "only run by SettingsFile.TypedReadsSurviveAFreshProcess";
    platform::IniSettingsBackend backend(path);
    Settings settings(backend);
    registerTableDefaults(settings);
    // One key=value line per key. The flush makes sure the parent finds every line in the output
    // it reads.
    std::printf("edgeGap=%g\n", readNumber(settings, keys::edgeGap));
    std::printf("dragSnapEnabled=%d\n", int(readFlag(settings, keys::dragSnapEnabled)));
    std::printf("adjacentResizeEnabled=%d\n", int(readFlag(settings, keys::adjacentResizeEnabled)));
    std::printf("cleaningDuration=%lld\n", readInteger(settings, keys::cleaningDuration));
    std::printf("clipboardEnabled=%d\n", int(readFlag(settings, keys::clipboardEnabled)));
    std::printf("clipboardLimit=%lld\n", readInteger(settings, keys::clipboardLimit));
    std::printf("popoverTab=%s\n", qPrintable(readText(settings, keys::popoverTab)));
    std::fflush(stdout);
}

TEST(SettingsFile, TypedReadsSurviveAFreshProcess) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Kelo/Kelo.conf");
    {
        // The writes happen inside a block, so this backend has ended before the line is appended
        // and the child starts.
        platform::IniSettingsBackend backend(path);
        Settings s(backend);
        s.setValue("edgeGap", 12.5);
        s.setValue("dragSnapEnabled", false);
        s.setValue("cleaningDuration", qint64(45));
        s.setValue("clipboardEnabled", false);
        // 5000 is out of range, and the child must print 1000 for it.
        s.setValue("clipboardLimit", qint64(5000));
        s.setValue("popoverTab", QStringLiteral("system"));
    }
    // A flag written by hand, as a user might.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("adjacentResizeEnabled=0\n");
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KELO_SETTINGS_CHILD_FILE", path);
    child.setProcessEnvironment(env);
    // The child is this same binary, limited by a gtest filter to the reading test, with the
    // file's path in its environment.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SettingsFileChild.PrintsTheTypedReads"});
    // The parent waits up to 30 seconds for the child to end.
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // Each expected line must appear in the child's output. On a miss the whole output is printed.
    for (const char* line :
         {"edgeGap=12.5", "dragSnapEnabled=0", "adjacentResizeEnabled=0", "cleaningDuration=45",
          "clipboardEnabled=0", "clipboardLimit=1000", "popoverTab=system"})
        EXPECT_TRUE(out.contains(QLatin1String(line))) << line << "\n" << out.toStdString();
}
