// The real kelo on a private Xvfb + openbox desktop: copies made by xclip and by a
// test client are recorded with the app in front, secrets never reach the store
// file, and oversized images are refused without the memory to hold them.

#include "ClipboardE2EFixture.h"
#include "ClipboardOwner.h"
#include "KeloWindows.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace kelo;
using namespace kelo::e2e;

namespace {

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The peak resident memory of a process, in KiB.
qint64 peakRssKiB(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

TEST_F(ClipboardE2E, RecordsTextImagesAndFileListsWithTheirSourceApp) {
    ASSERT_TRUE(desktop->setClipboard("copied with xclip"));
    ASSERT_TRUE(savedNewest("text|copied with xclip|SourceApp")) << describeSaved();
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QByteArray png = pngBytes(image);
    ASSERT_TRUE(desktop->setClipboard(png, "image/png"));
    ASSERT_TRUE(savedNewest("image||SourceApp")) << describeSaved();
    ASSERT_TRUE(
        desktop->setClipboard("file:///tmp/a%20b.txt\r\nfile:///etc/hosts\r\n", "text/uri-list"));
    ASSERT_TRUE(savedNewest("file||SourceApp")) << describeSaved();
    ASSERT_TRUE(kelo->stop());

    store::Persistence persistence({storeFolder(), {}});
    ASSERT_TRUE(persistence.isOnDisk());
    auto items = persistence.context().fetchClipboardItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->filePaths(), (QList<QByteArray>{"/tmp/a b.txt", "/etc/hosts"}));
    EXPECT_EQ(items[1]->imageData(), std::optional(png));
    EXPECT_EQ(items[2]->text(), std::optional<QString>("copied with xclip"));
    for (auto* item : items)
        EXPECT_EQ(item->sourceAppName(), std::optional<QString>("SourceApp"));
}

TEST_F(ClipboardE2E, APasswordManagersCopyNeverReachesTheStoreFile) {
    const QByteArray secret = "correct-horse-battery-staple-7731";
    ClientOptions o;
    o.title = "Vault";
    o.wmClass = "VaultApp";
    o.clipboard = {{"UTF8_STRING", secret}, {"x-kde-passwordManagerHint", "secret"}};
    auto vault = openClient(o);
    ASSERT_TRUE(vault);
    ASSERT_TRUE(waitUntil([&] { return desktop->clipboard() == secret; }, 10s));
    ASSERT_TRUE(logSays(clipboard::logtext::kConcealed));
    // A later ordinary copy proves that the poll went on past the secret: it is the
    // one entry, made with the password manager's window in front.
    ASSERT_TRUE(desktop->setClipboard("an ordinary copy"));
    ASSERT_TRUE(savedNewest("text|an ordinary copy|VaultApp")) << describeSaved();
    EXPECT_EQ(savedEntries().size(), 1) << describeSaved();
    ASSERT_TRUE(kelo->stop());

    const QDir folder(storeFolder());
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_TRUE(files.contains("Kelo.store"));
    bool sawOrdinary = false;
    for (const QString& name : files) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(secret)) << name.toStdString();
        sawOrdinary = sawOrdinary || bytes.contains("an ordinary copy");
    }
    EXPECT_TRUE(sawOrdinary) << "the byte search looks where the entries are";
}

TEST_F(ClipboardE2E, HugeImagesAreRefusedWithoutTheMemoryToHoldThem) {
    const qint64 before = peakRssKiB(kelo->pid());
    ASSERT_GT(before, 0);

    // 100 MB behind a PNG signature: over the byte bound, announced by the owner
    // before any transfer (an incremental one, which Kelo refuses unread).
    const QString hugeFile = desktop->scratchDir() + "/huge.png";
    {
        QFile f(hugeFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n", 8);
        f.write(QByteArray(100 * 1024 * 1024, '\0'));
    }
    auto hugeOwner = ClipboardOwner::start(*desktop, {"--target-file", "image/png=" + hugeFile});
    ASSERT_TRUE(hugeOwner);
    ASSERT_TRUE(logSays(clipboard::logtext::kImageOver));

    // 60 megapixels in a small file: refused from its header, never decoded.
    QImage tall(10000, 6000, QImage::Format_Mono);
    tall.fill(0);
    ASSERT_TRUE(desktop->setClipboard(pngBytes(tall), "image/png"));
    ASSERT_TRUE(logSays(clipboard::logtext::kImageUndecodable));

    ASSERT_TRUE(desktop->setClipboard("after the images"));
    ASSERT_TRUE(savedNewest("text|after the images|SourceApp")) << describeSaved();
    const qint64 after = peakRssKiB(kelo->pid());
    EXPECT_LT(after - before, 40 * 1024)
        << "peak RSS grew from " << before << " to " << after << " KiB";
    EXPECT_EQ(savedEntries(), QStringList{"text|after the images|SourceApp"});
}

TEST_F(ClipboardE2E, AltVDownReturnPastesTheChosenEntryIntoTheWindowTheUserCameFrom) {
    ASSERT_TRUE(desktop->setClipboard("the older entry"));
    ASSERT_TRUE(savedNewest("text|the older entry|SourceApp")) << describeSaved();
    ASSERT_TRUE(desktop->setClipboard("the newer entry"));
    ASSERT_TRUE(savedNewest("text|the newer entry|SourceApp")) << describeSaved();
    ASSERT_TRUE(desktop->activate(source->window()));

    ASSERT_TRUE(desktop->xdotool({"key", "alt+super+v"}));
    ASSERT_TRUE(awaitKeloWindow(*desktop, "Clipboard History"));
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() != source->window(); }, 5s))
        << "the panel takes the keyboard";
    pumpFor(400ms); // the fade-in, so the screenshot shows the panel
    if (const QString dir = Desktop::artifactsDir(); QDir().mkpath(dir))
        desktop->saveScreenshot(dir + "/clipboard-history-panel.png");

    ASSERT_TRUE(desktop->xdotool({"key", "Down"}));
    ASSERT_TRUE(desktop->xdotool({"key", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return !source->pasteLog().isEmpty(); }, 10s))
        << kelo->stderrText().toStdString();
    EXPECT_EQ(source->pasteLog().value(0), "paste active=1 text=the older entry");
    EXPECT_EQ(desktop->clipboard(), std::optional<QByteArray>("the older entry"));
    EXPECT_EQ(desktop->probe().activeWindow(), source->window());
    // The write-back is no new copy.
    pumpFor(1200ms);
    EXPECT_EQ(savedEntries().size(), 2) << describeSaved();
}

// Typed 10 ms apart, faster than anyone types, the query and Return after the history's key are on
// their way before its window exists: they still paste the entry typed for, and the
// only key the window behind gets is the paste's own Ctrl+V.
TEST_F(ClipboardE2E, KeysTypedRightAfterTheKeyPasteTheEntryTypedForAndNoneReachTheWindow) {
    ASSERT_TRUE(desktop->setClipboard("the older entry"));
    ASSERT_TRUE(savedNewest("text|the older entry|SourceApp")) << describeSaved();
    ASSERT_TRUE(desktop->setClipboard("the newer entry"));
    ASSERT_TRUE(savedNewest("text|the newer entry|SourceApp")) << describeSaved();
    ASSERT_TRUE(desktop->activate(source->window()));
    if (timeScale() > 1) {
        // Under the sanitizers the view's first making takes longer than the second
        // a panel has to take the keyboard over, after which the keys typed ahead go
        // to the window in front by design: the view is made once first.
        ASSERT_TRUE(desktop->xdotool({"key", "alt+super+v"}));
        ASSERT_TRUE(awaitKeloWindow(*desktop, "Clipboard History"));
        ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
        ASSERT_TRUE(
            waitUntil([&] { return desktop->probe().activeWindow() == source->window(); }, 5s));
    }

    ASSERT_TRUE(desktop->xdotool(
        {"key", "--delay", "10", "alt+super+v", "o", "l", "d", "e", "r", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return !source->pasteLog().isEmpty(); }, 10s))
        << kelo->stderrText().toStdString();
    EXPECT_EQ(source->pasteLog().value(0), "paste active=1 text=the older entry");
    EXPECT_EQ(source->typedKeys(), QStringList{"keypress keycode=55 state=4"})
        << source->keyLog().join('\n').toStdString();
}

TEST_F(ClipboardE2E, AHungClipboardOwnerCostsOneBoundedWaitAndRecordsNothing) {
    ClientOptions o;
    o.title = "Hung";
    o.wmClass = "HungApp";
    o.hungClipboard = true;
    auto hung = openClient(o);
    ASSERT_TRUE(hung);
    ASSERT_TRUE(logSays(clipboard::logtext::kTypesUnreadable));
    // Kelo still answers at once: the panel opens, and the next copy is recorded.
    ASSERT_TRUE(desktop->activate(source->window()));
    ASSERT_TRUE(desktop->xdotool({"key", "alt+super+v"}));
    ASSERT_TRUE(awaitKeloWindow(*desktop, "Clipboard History"));
    EXPECT_EQ(savedEntries(), QStringList{});
    ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
    ASSERT_TRUE(desktop->setClipboard("after the hung owner"));
    ASSERT_TRUE(savedNewest("text|after the hung owner|SourceApp")) << describeSaved();
    EXPECT_EQ(savedEntries().size(), 1) << describeSaved();
}

namespace {
// The centre of the history's row `i` in root coordinates, in a window that is only
// its card: 16 padding, the search field (42), 12 spacing, then rows of 49 with 4
// between them. `fromRight` points that far left of the row's right end instead.
std::pair<int, int> historyRowPoint(const XRect& window, int i, int fromRight = -1) {
    const int y = window.y + 16 + 42 + 12 + 25 + 53 * i;
    if (fromRight < 0)
        return {window.x + window.width / 2, y};
    return {window.x + window.width - 16 - 11 - fromRight, y};
}

// Opens the history from the source window and answers its window's rectangle.
std::optional<XRect> openHistory(Desktop& desktop, const TestClient& source) {
    if (!desktop.activate(source.window()) ||
        !desktop.xdotool({"key", "--delay", "0", "alt+super+v"}))
        return std::nullopt;
    return awaitKeloWindow(desktop, "Clipboard History",
                           [](const XRect& r) { return r.height > 200; });
}
} // namespace

TEST_F(ClipboardE2E, ClickingRowsAgainAndAgainPastesEachClickedEntry) {
    const QStringList entries{"first entry", "second entry", "third entry"};
    for (int i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE(desktop->setClipboard(entries[i].toUtf8()));
        ASSERT_TRUE(savedNewest("text|" + entries[i] + "|SourceApp")) << describeSaved();
    }
    // Newest first, as the rows show them; the write-back of a paste is no new copy.
    const QStringList rows{entries[2], entries[1], entries[0]};
    for (int round = 0; round < 8; ++round) {
        const int row = 1 + round % 2;
        auto rect = openHistory(*desktop, *source);
        ASSERT_TRUE(rect) << "round " << round;
        auto [x, y] = historyRowPoint(*rect, row);
        ASSERT_TRUE(desktop->xdotool({"mousemove", QString::number(x), QString::number(y)}));
        ASSERT_TRUE(desktop->xdotool({"click", "1"}));
        EXPECT_TRUE(
            waitUntil([&] { return !kelo->isRunning() || source->pasteLog().size() > round; }, 10s))
            << "round " << round;
        ASSERT_TRUE(kelo->isRunning()) << "round " << round << ": kelo died\n"
                                       << kelo->stderrText().toStdString();
        EXPECT_EQ(source->pasteLog().value(round), "paste active=1 text=" + rows[row])
            << "round " << round;
        EXPECT_TRUE(
            waitUntil([&] { return !mappedKeloWindowRect(*desktop, "Clipboard History"); }, 10s));
    }
}

TEST_F(ClipboardE2E, ClickingPinsAgainAndAgainReordersTheRowsAndKeepsKeloRunning) {
    for (const char* text : {"alpha", "beta", "gamma"}) {
        ASSERT_TRUE(desktop->setClipboard(text));
        ASSERT_TRUE(savedNewest(QStringLiteral("text|%1|SourceApp").arg(text))) << describeSaved();
    }
    // The pinned entries as saved: each click pins or unpins one.
    auto pinned = [&] {
        QString error;
        return queryStore(kelo->storeFile(),
                          "SELECT text FROM clipboard_item WHERE is_pinned ORDER BY id", &error)
            .value_or(QStringList{error});
    };
    auto rect = openHistory(*desktop, *source);
    ASSERT_TRUE(rect);
    // The last row's pin, again and again: each click pins or unpins an entry and
    // the rows move under the pointer.
    auto [x, y] = historyRowPoint(*rect, 2, 6);
    ASSERT_TRUE(desktop->xdotool({"mousemove", QString::number(x), QString::number(y)}));
    for (int round = 0; round < 8; ++round) {
        const QStringList before = pinned();
        ASSERT_TRUE(desktop->xdotool({"click", "1"}));
        ASSERT_TRUE(waitUntil([&] { return !kelo->isRunning() || pinned() != before; }, 10s))
            << "round " << round << ": still pinned " << before.join(", ").toStdString();
        ASSERT_TRUE(kelo->isRunning()) << "round " << round << ": kelo died\n"
                                       << kelo->stderrText().toStdString();
    }
    // Escape still closes the history: its keys are still handled.
    ASSERT_TRUE(desktop->xdotool({"key", "Escape"}));
    EXPECT_TRUE(
        waitUntil([&] { return !mappedKeloWindowRect(*desktop, "Clipboard History"); }, 10s));
}
