// One user on two displays (a second X session, a VNC desktop): two real Kelos with
// one home keep their copies in the one store file, fold a repeat of the store's
// newest copy whichever of them made it, and lose nothing when both have quit.

#include "ClipboardE2EFixture.h"

#include "store/StoreLogText.h"

#include <QFileInfo>

using namespace kelo;
using namespace kelo::e2e;

TEST_F(ClipboardE2E, TwoDisplaysWithOneHomeKeepEveryCopyInTheOneStore) {
    QString error;
    auto other = Desktop::start({}, &error);
    ASSERT_TRUE(other) << error.toStdString();
    KeloOptions o;
    o.env["HOME"] = kelo->home();
    o.env["XDG_CONFIG_HOME"] = kelo->configHome();
    o.env["XDG_DATA_HOME"] = kelo->dataHome();
    o.env["XDG_CACHE_HOME"] = kelo->home() + "/.cache";
    o.env["QT_LOGGING_RULES"] = "kelo.clipboard.debug=true;kelo.app.debug=true";
    auto second = other->startKelo(o);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->waitUntilLaunched()) << second->stderrText().toStdString();
    EXPECT_FALSE(second->stderrText().contains(QLatin1String(store::logtext::kInMemory)))
        << second->stderrText().toStdString();

    // Copies on each display in turn, each saved into the one file.
    std::vector<QString> made;
    for (int i = 1; i <= 3; ++i) {
        for (Desktop* d : {desktop.get(), other.get()}) {
            const QString text = QStringLiteral("%1 copy %2")
                                     .arg(d == desktop.get() ? "first display" : "second display")
                                     .arg(i);
            ASSERT_TRUE(d->setClipboard(text.toUtf8()));
            made.push_back(text);
            ASSERT_TRUE(
                waitUntil([&] { return savedEntries().value(0).section('|', 1, 1) == text; }, 10s))
                << describeSaved() << "\n"
                << second->stderrText().toStdString();
        }
    }
    // The store's newest copy is the second display's; the first copies it again:
    // a repeat of the newest, folded into it (its date moves) rather than kept twice.
    const QString newestDate =
        QStringLiteral("SELECT created_at FROM clipboard_item WHERE text = '%1'").arg(made.back());
    const QStringList before = queryStore(kelo->storeFile(), newestDate).value_or(QStringList{});
    ASSERT_EQ(before.size(), 1);
    ASSERT_TRUE(desktop->setClipboard(made.back().toUtf8()));
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto now = queryStore(kelo->storeFile(), newestDate);
            return now && now->size() == 1 &&
                   now->front().toLongLong() > before.front().toLongLong();
        },
        10s))
        << describeSaved();
    EXPECT_EQ(savedEntries().size(), made.size()) << describeSaved();

    // Each Kelo has recorded its own copies in the one file.
    EXPECT_EQ(recordedCount("text"), 3);
    EXPECT_EQ(int(second->stderrText().count(
                  QStringLiteral("%1 text ").arg(QLatin1String(clipboard::logtext::kRecorded)))),
              3);

    // Both quit, the second display's first; then the file alone holds every copy.
    ASSERT_EQ(second->stop(), 0) << second->stderrText().toStdString();
    ASSERT_EQ(kelo->stop(), 0) << kelo->stderrText().toStdString();
    EXPECT_EQ(QFileInfo(kelo->storeFile() + "-wal").size(), 0);
    const std::vector<QString> stored = storedTexts();
    std::vector<QString> expected(made.rbegin(), made.rend());
    EXPECT_EQ(stored, expected);
}
