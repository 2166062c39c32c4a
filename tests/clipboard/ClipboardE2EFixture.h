#pragma once

#include "DesktopTest.h"
#include "QtPrinters.h"

#include "store/Persistence.h"

#include <QFile>

namespace kelo::e2e {

// The real kelo with its clipboard log on, beside a test client ("SourceApp")
// that is active when the copies are made.
class ClipboardE2E : public DesktopTest {
protected:
    std::unique_ptr<TestClient> source;
    std::unique_ptr<KeloApp> kelo;

    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (KeloApp::binaryPath().isEmpty())
            GTEST_SKIP() << "kelo is not built";
        if (!QFile::exists(QStringLiteral("/usr/bin/xclip")))
            GTEST_SKIP() << "xclip is not installed";
        ClientOptions o;
        o.title = "Source";
        o.wmClass = "SourceApp";
        o.logPastes = true;
        o.logKeys = true;
        source = openClient(o);
        ASSERT_TRUE(source);
        ASSERT_TRUE(desktop->activate(source->window()));
        KeloOptions k;
        k.env["QT_LOGGING_RULES"] =
            "kelo.clipboard.debug=true;kelo.app.debug=true;kelo.platform.debug=true";
        kelo = desktop->startKelo(k);
        ASSERT_TRUE(kelo);
        ASSERT_TRUE(waitUntil([&] { return kelo->stderrText().contains("Kelo is running"); }, 10s))
            << kelo->stderrText().toStdString();
    }

    // Waits until kelo's log has said `line` `times` times.
    bool logSays(const QString& line, int times = 1) {
        return waitUntil([&] { return kelo->stderrText().count(line) >= times; }, 10s);
    }

    QString storeFolder() const { return kelo->dataHome() + QStringLiteral("/Kelo"); }

    // The texts in the store file, newest first, once kelo has quit.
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
