/*
 * Tests how LockWatchdog::locate finds the watchdog executable from the folder holding the main
 * binary. Each case builds a fresh tree under a temporary root, with bin always present. It then
 * compares the located path with the expected one, or with an empty QString when no file
 * qualifies.
 */
#include "platform/x11/LockWatchdog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kelo::platform::LockWatchdog;

namespace {

// Parent folders are made first because cases place files under libexec/kelo, which nothing else
// creates. The file gets owner read and write, plus owner execute only when asked.
void makeFile(const QString& path, bool executable) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    auto mode = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        mode |= QFile::ExeOwner;
    f.setPermissions(mode);
}

} // namespace

// The installed layout (bin/kelo, libexec/kelo/kelo-lock-watchdog) under any prefix,
// and the build tree (both in one folder); a file that cannot run is no watchdog.
TEST(LockWatchdog, IsFoundUnderLibexecOrBesideKelo) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> files; // path under the root, executable
        const char* found;                               // under the root; "" for none
    };
    const std::vector<Case> cases = {
        {"installed",
         {{"libexec/kelo/kelo-lock-watchdog", true}},
         "libexec/kelo/kelo-lock-watchdog"},
        {"build tree", {{"bin/kelo-lock-watchdog", true}}, "bin/kelo-lock-watchdog"},
        {"both: the installed one",
         {{"libexec/kelo/kelo-lock-watchdog", true}, {"bin/kelo-lock-watchdog", true}},
         "libexec/kelo/kelo-lock-watchdog"},
        {"not executable", {{"libexec/kelo/kelo-lock-watchdog", false}}, ""},
        {"a folder of that name", {{"bin/kelo-lock-watchdog/x", true}}, ""},
        {"missing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // bin is made even when it holds no file, because locate is always handed that folder.
        QDir().mkpath(root.filePath("bin"));
        for (const auto& [path, executable] : c.files)
            makeFile(root.filePath(QString::fromUtf8(path)), executable);
        // An empty found string stands for no result and becomes a null QString.
        const QString expected = *c.found ? root.filePath(QString::fromUtf8(c.found)) : QString();
        EXPECT_EQ(LockWatchdog::locate(root.filePath("bin")), expected);
    }
    // An empty starting folder also yields no path.
    EXPECT_EQ(LockWatchdog::locate(QString()), QString());
}
