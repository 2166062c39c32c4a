/*
 * Tests XdgAutostart, which builds a desktop entry's Exec line from a program path and writes or
 * removes that entry at a given path to turn launch at login on or off. execLine is checked as a
 * plain function over awkward paths. The other tests work on files in a temporary folder,
 * including a hidden entry, an autostart folder that cannot be created, and a relative program.
 */
#include "platform/linux/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kelo::platform::XdgAutostart;

namespace {
// Gives empty bytes when the file is missing or cannot be opened, so a failed open reads as no
// content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(XdgAutostart, ExecQuotesThePathAsOneArgument) {
    struct Case {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/kelo", R"("/usr/bin/kelo")"},
        {"/home/a b/kelo", R"("/home/a b/kelo")"},
        {R"(/opt/"x"/kelo)", R"("/opt/\\"x\\"/kelo")"},
        {"/opt/$HOME/kelo", R"("/opt/\\$HOME/kelo")"},
        {"/opt/`id`/kelo", R"("/opt/\\`id\\`/kelo")"},
        {R"(/opt/back\slash/kelo)", R"("/opt/back\\\\slash/kelo")"},
        {"/opt/100%/kelo", R"("/opt/100%%/kelo")"},
    };
    // Each Exec wraps the path in double quotes. Quote, dollar and backtick gain two backslashes,
    // a backslash becomes four, and percent is doubled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        auto exec = XdgAutostart::execLine(QString::fromUtf8(c.program));
        ASSERT_TRUE(exec);
        EXPECT_EQ(exec->toStdString(), c.exec);
    }
    EXPECT_FALSE(XdgAutostart::execLine("kelo")) << "not absolute";
    EXPECT_FALSE(XdgAutostart::execLine(""));
    EXPECT_FALSE(XdgAutostart::execLine("/opt/a\nb/kelo")) << "a line break would end the entry";
}

TEST(XdgAutostart, OnWritesTheEntryAndOffRemovesIt) {
    QTemporaryDir dir;
    // The autostart folder does not exist yet, so setEnabled has to create it.
    const QString path = dir.filePath("config/autostart/kelo.desktop");
    XdgAutostart login(path, "/opt/Kelo Apps/kelo");
    EXPECT_FALSE(login.isEnabled());
    ASSERT_TRUE(login.setEnabled(true));
    EXPECT_TRUE(login.isEnabled());
    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Kelo Apps/kelo\"\n"));
    ASSERT_TRUE(login.setEnabled(false));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(login.isEnabled());
    // Turning off when there is no file still counts as success.
    EXPECT_TRUE(login.setEnabled(false)) << "already off";
}

TEST(XdgAutostart, AHiddenEntryCountsAsOff) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kelo.desktop");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Hidden = true, with spaces around the =, still marks the entry as hidden.
    f.write("[Desktop Entry]\nType=Application\nExec=kelo\nHidden = true\n");
    f.close();
    XdgAutostart login(path, "/usr/bin/kelo");
    EXPECT_FALSE(login.isEnabled());
    ASSERT_TRUE(login.setEnabled(true));
    EXPECT_TRUE(login.isEnabled()) << "turning it on writes a visible entry";
}

TEST(XdgAutostart, AFailedWriteAnswersFalseAndChangesNothing) {
    QTemporaryDir dir;
    // A file where the autostart folder should be.
    QFile blocker(dir.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart login(dir.filePath("autostart/kelo.desktop"), "/usr/bin/kelo");
    EXPECT_FALSE(login.setEnabled(true));
    EXPECT_FALSE(login.isEnabled());
    // A relative program has no execLine, so setEnabled refuses before writing anything.
    XdgAutostart relative(dir.filePath("kelo.desktop"), "kelo");
    EXPECT_FALSE(relative.setEnabled(true)) << "no entry for a program it cannot name";
    EXPECT_FALSE(QFile::exists(dir.filePath("kelo.desktop")));
}
