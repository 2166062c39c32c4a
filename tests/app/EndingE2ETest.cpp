// Every way a session ends the real kelo leaves its store whole: after a signal
// that ends a program, or after the X server itself went away, a copy of
// Kelo.store alone (no -wal, no -shm: what a backup that copies one file keeps)
// holds every change kelo saved. A broken pipe ends nothing.

#include "KeloDesktopTest.h"
#include "StoreQuery.h"

#include "app/AppLogText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <ostream>
#include <string>

using namespace kelo::e2e;

namespace {

namespace logtext = kelo::app::logtext;

struct Ending {
    const char* name;
    int signo;    // sent to kelo; 0: the X server is killed instead
    int exitCode; // kelo's exit code afterwards
};

// What kelo says on the way out, the one word of which way it went.
QString endingLine(const Ending& e) {
    if (e.signo == 0)
        return QString::fromLatin1(logtext::kDisplayGone);
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(logtext::kSignal))
        .arg(e.signo)
        .arg(QLatin1String(logtext::kSignalReceived));
}

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
    return info.param.name;
}

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

// The real kelo recording copies into its store, in front of a source window.
class StoreKeepingE2E : public KeloDesktopTest {
protected:
    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!haveProgram(QStringLiteral("xclip")) || !haveProgram(QStringLiteral("sqlite3")))
            GTEST_SKIP() << "xclip or sqlite3 is not installed";
        ClientOptions o;
        o.title = "Source";
        o.wmClass = "SourceApp";
        source = openClient(o);
        ASSERT_TRUE(source);
        ASSERT_TRUE(desktop->activate(source->window()));
        startKelo();
    }

    // Copies `text` and waits until kelo has saved it: the store holds it.
    bool copied(const QByteArray& text) {
        return desktop->setClipboard(text) &&
               waitUntil([&] { return storedTexts().contains(QString::fromUtf8(text)); }, 10s);
    }

    // The copied texts in the store as kelo keeps it (its file and its log of changes).
    QStringList storedTexts() {
        return queryStore(kelo->storeFile(), kTexts).value_or(QStringList{});
    }

    // The copied texts in a copy of the store file alone, oldest first, one a line.
    std::string textsInTheStoreFileAlone() {
        QTemporaryDir copy;
        const QString alone = copy.filePath(QStringLiteral("Kelo.store"));
        if (!QFile::copy(kelo->storeFile(), alone))
            return "no store file";
        QString error;
        const auto texts = queryStore(alone, kTexts, &error);
        if (!texts)
            return error.toStdString();
        return texts->isEmpty() ? std::string() : (texts->join('\n') + '\n').toStdString();
    }

    static constexpr char kTexts[] = "SELECT text FROM clipboard_item ORDER BY id";

    std::unique_ptr<TestClient> source;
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

INSTANTIATE_TEST_SUITE_P(Kelo, EndingE2E,
                         ::testing::Values(Ending{"SIGTERM", SIGTERM, 0},
                                           Ending{"SIGINT", SIGINT, 0}, Ending{"SIGHUP", SIGHUP, 0},
                                           Ending{"SIGQUIT", SIGQUIT, 0},
                                           Ending{"SIGUSR1", SIGUSR1, 0},
                                           Ending{"SIGUSR2", SIGUSR2, 0},
                                           Ending{"XServerKilled", 0, 1}),
                         endingName);

} // namespace

TEST_P(EndingE2E, LeavesEverySavedChangeInTheStoreFileItself) {
    ASSERT_TRUE(copied("first copy"));
    ASSERT_TRUE(copied("second copy"));
    end(GetParam());
    ASSERT_TRUE(waitUntil([&] { return !kelo->isRunning(); }, 15s));
    EXPECT_EQ(kelo->exitCode(), GetParam().exitCode);
    EXPECT_TRUE(kelo->stderrText().contains(endingLine(GetParam())))
        << qPrintable(kelo->stderrText());
    EXPECT_TRUE(kelo->stderrText().contains(QLatin1String(logtext::kQuitting)))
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
