// Every way a session ends the real kelo leaves its store whole: after a signal
// that ends a program, or after the X server itself went away, a copy of
// Kelo.store alone (no -wal, no -shm: what a backup that copies one file keeps)
// holds every change kelo saved. A broken pipe ends nothing.

#include "DesktopTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <ostream>
#include <string>

using namespace kelo::e2e;

namespace {

struct Ending {
    const char* name;
    int signo;          // sent to kelo; 0: the X server is killed instead
    int exitCode;       // kelo's exit code afterwards
    const char* logged; // what kelo says on the way out
};

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
    return info.param.name;
}

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

// The real kelo recording copies into its store, in front of a source window.
class StoreKeepingE2E : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (KeloApp::binaryPath().isEmpty())
            GTEST_SKIP() << "kelo is not built";
        if (!haveProgram(QStringLiteral("xclip")) || !haveProgram(QStringLiteral("sqlite3")))
            GTEST_SKIP() << "xclip or sqlite3 is not installed";
        ClientOptions o;
        o.title = "Source";
        o.wmClass = "SourceApp";
        source = openClient(o);
        ASSERT_TRUE(source);
        ASSERT_TRUE(desktop->activate(source->window()));
        KeloOptions k;
        k.env["QT_LOGGING_RULES"] = "kelo.clipboard.debug=true;kelo.app.debug=true";
        kelo = desktop->startKelo(k);
        ASSERT_TRUE(kelo);
        ASSERT_TRUE(kelo->waitUntilLaunched()) << qPrintable(kelo->stderrText());
    }

    // Copies `text` and waits until kelo has saved it.
    bool copied(const QByteArray& text) {
        const int before = kelo->stderrText().count(QStringLiteral("recorded text"));
        return desktop->setClipboard(text) &&
               waitUntil(
                   [&] {
                       return kelo->stderrText().count(QStringLiteral("recorded text")) > before;
                   },
                   10s);
    }

    // The copied texts in a copy of the store file alone, oldest first, one a line.
    std::string textsInTheStoreFileAlone() {
        QTemporaryDir copy;
        const QString alone = copy.filePath(QStringLiteral("Kelo.store"));
        if (!QFile::copy(kelo->dataHome() + QStringLiteral("/Kelo/Kelo.store"), alone))
            return "no store file";
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {alone, QStringLiteral("SELECT text FROM clipboard_item ORDER BY id")});
        if (!sqlite.waitForFinished(10000) || sqlite.exitCode() != 0)
            return "sqlite3 failed: " + sqlite.readAllStandardError().toStdString();
        return sqlite.readAllStandardOutput().toStdString();
    }

    std::unique_ptr<TestClient> source;
    std::unique_ptr<KeloApp> kelo;
};

class EndingE2E : public StoreKeepingE2E, public ::testing::WithParamInterface<Ending> {
protected:
    void end(const Ending& e) {
        if (e.signo != 0)
            ASSERT_EQ(::kill(kelo->pid(), e.signo), 0);
        else
            ASSERT_EQ(::kill(desktop->serverPid(), SIGKILL), 0);
    }
};

INSTANTIATE_TEST_SUITE_P(
    Kelo, EndingE2E,
    ::testing::Values(Ending{"SIGTERM", SIGTERM, 0, "signal 15 received; quitting"},
                      Ending{"SIGINT", SIGINT, 0, "signal 2 received; quitting"},
                      Ending{"SIGHUP", SIGHUP, 0, "signal 1 received; quitting"},
                      Ending{"SIGQUIT", SIGQUIT, 0, "signal 3 received; quitting"},
                      Ending{"SIGUSR1", SIGUSR1, 0, "signal 10 received; quitting"},
                      Ending{"SIGUSR2", SIGUSR2, 0, "signal 12 received; quitting"},
                      Ending{"XServerKilled", 0, 1, "the X display went away; shutting down"}),
    endingName);

} // namespace

TEST_P(EndingE2E, LeavesEverySavedChangeInTheStoreFileItself) {
    ASSERT_TRUE(copied("first copy"));
    ASSERT_TRUE(copied("second copy"));
    end(GetParam());
    ASSERT_TRUE(waitUntil([&] { return !kelo->isRunning(); }, 15s));
    EXPECT_EQ(kelo->exitCode(), GetParam().exitCode);
    EXPECT_TRUE(kelo->stderrText().contains(QString::fromUtf8(GetParam().logged)))
        << qPrintable(kelo->stderrText());
    EXPECT_TRUE(kelo->stderrText().contains(QStringLiteral("Kelo is quitting")))
        << "the shutdown ran";
    EXPECT_EQ(textsInTheStoreFileAlone(), "first copy\nsecond copy\n");
}

TEST_F(StoreKeepingE2E, ABrokenPipeEndsNothing) {
    ASSERT_TRUE(copied("before the signal"));
    ASSERT_EQ(::kill(kelo->pid(), SIGPIPE), 0);
    // Still recording: the signal did not end it.
    ASSERT_TRUE(copied("after the signal"));
    EXPECT_TRUE(kelo->isRunning());
    EXPECT_EQ(kelo->stop(), 0);
    EXPECT_EQ(textsInTheStoreFileAlone(), "before the signal\nafter the signal\n");
}
