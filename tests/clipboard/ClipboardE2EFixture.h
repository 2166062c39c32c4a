#pragma once

#include "KeloDesktopTest.h"
#include "QtPrinters.h"
#include "StoreQuery.h"

#include "clipboard/ClipboardLogText.h"
#include "store/Persistence.h"

#include <QFile>

namespace kelo::e2e {

// The real kelo with its clipboard log on, beside a test client ("SourceApp")
// that is active when the copies are made.
class ClipboardE2E : public KeloDesktopTest {
protected:
    std::unique_ptr<TestClient> source;

    void SetUp() override {
        KeloDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!QFile::exists(QStringLiteral("/usr/bin/xclip")))
            GTEST_SKIP() << "xclip is not installed";
        if (!haveProgram(QStringLiteral("sqlite3")))
            GTEST_SKIP() << "sqlite3 is not installed";
        ClientOptions o;
        o.title = "Source";
        o.wmClass = "SourceApp";
        o.logPastes = true;
        o.logKeys = true;
        source = openClient(o);
        ASSERT_TRUE(source);
        ASSERT_TRUE(desktop->activate(source->window()));
        KeloOptions k;
        k.env["QT_LOGGING_RULES"] = "kelo.clipboard.debug=true;kelo.platform.debug=true";
        startKelo(k);
    }

    // Waits until kelo's log has said `line` `times` times: for what only its log
    // shows (the text comes from the clipboard's header of log texts).
    bool logSays(const QString& line, int times = 1) { return logged(line, times); }
    // How often the history took a copy of this kind ("text", "image", "file") in.
    int recordedCount(const QString& kind) {
        return int(kelo->stderrText().count(
            QStringLiteral("%1 %2 ").arg(QLatin1String(clipboard::logtext::kRecorded), kind)));
    }

    QString storeFolder() const { return kelo->storeFolder(); }

    // The history as kelo has saved it while it runs, newest first, one
    // "kind|text|app in front" a row (no text for an image or a file list); the
    // failure, when sqlite3 fails.
    QStringList savedEntries() {
        QString error;
        return queryStore(kelo->storeFile(),
                          QStringLiteral("SELECT kind_raw, IFNULL(text, ''), "
                                         "IFNULL(source_app_name, '') FROM clipboard_item "
                                         "ORDER BY id DESC"),
                          &error)
            .value_or(QStringList{error});
    }
    // The saved entries, for a failure's message.
    std::string describeSaved() { return savedEntries().join('\n').toStdString(); }
    // Waits until kelo has saved `count` entries (at least).
    bool saved(int count) {
        return waitUntil([&] { return savedEntries().size() >= count; }, 10s);
    }
    // Waits until the newest saved entry is `entry` ("kind|text|app").
    bool savedNewest(const QString& entry) {
        return waitUntil([&] { return savedEntries().value(0) == entry; }, 10s);
    }

    // The texts in the store file, newest first, once kelo has quit.
    // An xfce4-terminal titled "Paste Target" whose program writes every byte it
    // receives to a file, active once it is up; no menu bar: an Alt+V reaching it
    // would open the terminal's View menu.
    struct RecordingTerminal {
        std::unique_ptr<Process> process;
        WindowId window = 0;
        QString inputPath;
        // What the terminal has received so far.
        QByteArray typed() const {
            QFile f(inputPath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
    };
    std::optional<RecordingTerminal> startRecordingTerminal() {
        RecordingTerminal t;
        t.inputPath = desktop->scratchDir() + "/terminal-input";
        Process::Spec spec;
        spec.program = QStringLiteral("xfce4-terminal");
        spec.args = {"--disable-server",
                     "--hide-menubar",
                     "--title",
                     "Paste Target",
                     "-x",
                     "sh",
                     "-c",
                     "stty -icanon -echo; exec cat > '" + t.inputPath + "'"};
        spec.env = desktop->environment();
        spec.stderrPath = desktop->scratchDir() + "/xfce4-terminal.log";
        t.process = Process::start(spec);
        if (!t.process)
            return std::nullopt;
        const bool up = waitUntil(
            [&] {
                const auto active = desktop->probe().activeWindow();
                if (!active || desktop->probe().title(*active) != "Paste Target" ||
                    !QFile::exists(t.inputPath))
                    return false;
                t.window = *active;
                return true;
            },
            20s);
        if (!up)
            return std::nullopt;
        return t;
    }

    std::vector<QString> storedTexts() {
        std::vector<QString> texts;
        if (kelo->isRunning() && !kelo->stop())
            return texts;
        store::Persistence persistence({storeFolder(), {}});
        for (auto* item : persistence.context().fetchClipboardItems())
            texts.push_back(item->text().value_or(QStringLiteral("<%1>").arg(item->kindRaw())));
        return texts;
    }
};

} // namespace kelo::e2e
