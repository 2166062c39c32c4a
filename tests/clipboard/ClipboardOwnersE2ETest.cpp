// The real kelo beside scripted clipboard owners (kelo-clipboard-owner): replies in
// every property format are recorded byte for byte, text offered only as
// text/plain, STRING or TEXT is recorded by the type the owner answers in (COMPOUND_TEXT
// and Latin-1 included), a copy marked secret never
// reaches the store even when two owners take turns in the middle of a read, a
// refused incremental transfer leaves nothing behind for the next copy, an owner
// that trickles its copy never holds up the keyboard, copies made in quick
// succession are each recorded, and a long flood of copies is read at a bounded
// rate, its newest copy last.

#include "ClipboardE2EFixture.h"
#include "ClipboardOwner.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <chrono>

using namespace kelo;
using namespace kelo::e2e;

namespace {

// Every file of the store folder (the database and its side files), byte for byte.
QByteArray storeBytes(const QString& folder) {
    QByteArray all;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

} // namespace

class ClipboardOwnersE2E : public ClipboardE2E {
protected:
    std::unique_ptr<ClipboardOwner> owner(const QStringList& args) {
        auto o = ClipboardOwner::start(*desktop, args);
        EXPECT_TRUE(o) << "the scripted owner did not start";
        return o;
    }
};

TEST_F(ClipboardOwnersE2E, RecordsTheExactBytesOfAReplyInEachPropertyFormat) {
    // 4,096 bytes each, sent as 8-, 16- and 32-bit items: the length of a reply is
    // its bytes, whatever the size of its items.
    struct Case {
        int format;
        QString text;
    };
    std::vector<Case> cases;
    for (int format : {8, 16, 32}) {
        QString text = QStringLiteral("format %1 ").arg(format, 2);
        cases.push_back({format, text.repeated(4096 / text.size()).leftJustified(4096, 'A')});
    }
    std::vector<std::unique_ptr<ClipboardOwner>> owners;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        owners.push_back(
            owner({"--target", QStringLiteral("UTF8_STRING:%1=%2").arg(c.format).arg(c.text)}));
        ASSERT_TRUE(owners.back());
        ASSERT_TRUE(saved(int(owners.size()))) << describeSaved();
    }
    const auto texts = storedTexts();
    ASSERT_EQ(texts.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString& got = texts[cases.size() - 1 - i];
        EXPECT_EQ(got.size(), 4096) << "format " << cases[i].format;
        EXPECT_EQ(got, cases[i].text) << "format " << cases[i].format;
    }
}

TEST_F(ClipboardOwnersE2E, TextOfferedOnlyAsAnOlderTypeIsRecordedByTheTypeItIsSentIn) {
    // Each owner offers one text target (some toolkits, Java and Wine programs,
    // scripts); TEXT is answered in an encoding of the owner's choice. "\xc3\xa9" is
    // "é" in UTF-8 and "Ã©" in Latin-1; "\xe9" is "é" in Latin-1 and no UTF-8.
    struct Case {
        QString target; // NAME[@TYPE sent]
        QByteArray bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {"text/plain", "plain caf\xc3\xa9 \xe2\x9c\x93", QStringLiteral("plain café ✓")},
        {"text/plain", "latin caf\xe9 cr\xe8me", QStringLiteral("latin café crème")},
        {"STRING", "string caf\xc3\xa9", QStringLiteral("string cafÃ©")},
        {"TEXT", "text caf\xc3\xa9", QStringLiteral("text café")},
        {"TEXT@STRING", "as string caf\xc3\xa9", QStringLiteral("as string cafÃ©")},
        {"TEXT@UTF8_STRING", "as utf-8 caf\xc3\xa9", QStringLiteral("as utf-8 café")},
        // Latin-1 in the right half, then Greek (ESC - F) and back (ESC - A).
        {"TEXT@COMPOUND_TEXT", "compound caf\xe9 \x1b-F\xe1\xe2\x1b-A \xfc",
         QStringLiteral("compound café αβ ü")},
    };
    std::vector<std::unique_ptr<ClipboardOwner>> owners;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.target.toStdString());
        const QString file = desktop->scratchDir() + QStringLiteral("/text-%1").arg(i);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        owners.push_back(owner({"--target-file", c.target + "=" + file}));
        ASSERT_TRUE(owners.back());
        const QString asked = c.target.section('@', 0, 0);
        ASSERT_TRUE(owners.back()->waitFor("answer TARGETS 1"));
        ASSERT_TRUE(saved(int(owners.size()))) << describeSaved() << "\n"
                                               << owners.back()->log().join('\n').toStdString();
        EXPECT_EQ(owners.back()->count("request " + asked + " 1"), 1)
            << owners.back()->log().join('\n').toStdString();
    }
    const auto texts = storedTexts();
    ASSERT_EQ(texts.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(texts[cases.size() - 1 - i], cases[i].text) << cases[i].target.toStdString();
}

TEST_F(ClipboardOwnersE2E, ACopyMarkedSecretIsNeverStoredWhileTwoOwnersTakeTurns) {
    // A password manager and an ordinary app take the clipboard in turn, the next
    // one right after each answer to TARGETS, so that a reader that asks for the
    // types and then for the content asks two owners.
    auto o = owner({"--switch-after-targets", "6", "--target", "UTF8_STRING=an ordinary copy %n",
                    "--then", "--mark", "--target", "UTF8_STRING=hunter2-vault-entry-%n"});
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->waitFor("own 7 0")) << o->log().join('\n').toStdString();
    // The last take, ordinary and left alone, is what a sound read records.
    ASSERT_TRUE(saved(1)) << o->log().join('\n').toStdString();
    EXPECT_EQ(storedTexts(), std::vector<QString>{"an ordinary copy 7"});
    EXPECT_FALSE(storeBytes(storeFolder()).contains("hunter2-vault-entry"));
}

TEST_F(ClipboardOwnersE2E, AfterARefusedCopyTheNextCopiesAreRecordedExactly) {
    // 5 MiB of text, over the 1 MiB bound, sent incrementally by an owner that stays
    // and sends its chunks whenever asked.
    const QByteArray big = QByteArray("abcdefghij").repeated(512 * 1024);
    const QString file = desktop->scratchDir() + "/big.txt";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(big);
    }
    auto refused = owner({"--incr-chunk", "1048575", "--target-file", "UTF8_STRING=" + file});
    ASSERT_TRUE(refused);
    ASSERT_TRUE(logSays(clipboard::logtext::kTextOver));

    // The next copies: whole, then incremental like the refused one, then UTF-8.
    ASSERT_TRUE(desktop->setClipboard("fghij"));
    ASSERT_TRUE(saved(1)) << describeSaved();
    const QString chunked = QStringLiteral("sent in chunks ").repeated(100);
    // Its chunks come a little after each delete, so that a chunk of the refused
    // copy, pushed into a property shared with it, would come first.
    auto next = owner(
        {"--incr-chunk", "256", "--chunk-delay-ms", "100", "--target", "UTF8_STRING=" + chunked});
    ASSERT_TRUE(next);
    ASSERT_TRUE(saved(2)) << describeSaved();
    const QString unicode = QStringLiteral("Grüße, ünïcødé ✓");
    ASSERT_TRUE(desktop->setClipboard(unicode.toUtf8()));
    ASSERT_TRUE(saved(3)) << describeSaved();
    EXPECT_EQ(storedTexts(), (std::vector<QString>{unicode, chunked, "fghij"}));
}

TEST_F(ClipboardOwnersE2E, KeyboardSnappingLandsWhileAnOwnerTricklesItsCopy) {
    // The left half of the 1920 x 1080 screen, inside the 8-pixel edge gap.
    auto snapped = [&] { return nearFrame(source->frame(), 8, 8, 948, 1064); };
    ASSERT_FALSE(snapped());
    // 8 chunks a quarter of a second apart: the copy takes two seconds to read.
    const QString text = QStringLiteral("trickled ").repeated(57).left(512);
    auto slow =
        owner({"--incr-chunk", "64", "--chunk-delay-ms", "250", "--target", "UTF8_STRING=" + text});
    ASSERT_TRUE(slow);
    ASSERT_TRUE(slow->waitFor("chunk 1 UTF8_STRING")) << slow->log().join('\n').toStdString();
    ASSERT_TRUE(desktop->activate(source->window()));
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "0", "ctrl+alt+super+Left"}));
    ASSERT_TRUE(waitUntil(snapped, 10s)) << describeFrame(source->frame());
    EXPECT_EQ(slow->count("incr-done UTF8_STRING"), 0)
        << "the snap waited for the copy: " << slow->log().join('\n').toStdString();
    ASSERT_TRUE(saved(1)) << slow->log().join('\n').toStdString();
    EXPECT_EQ(storedTexts(), std::vector<QString>{text});
}

TEST_F(ClipboardOwnersE2E, CopiesMadeInQuickSuccessionAreEachRecorded) {
    auto quick =
        owner({"--interval-ms", "400", "--copies", "6", "--target", "UTF8_STRING=copy %n"});
    ASSERT_TRUE(quick);
    ASSERT_TRUE(quick->waitFor("own 6 0"));
    EXPECT_TRUE(saved(6)) << quick->log().join('\n').toStdString();
    EXPECT_EQ(storedTexts(),
              (std::vector<QString>{"copy 6", "copy 5", "copy 4", "copy 3", "copy 2", "copy 1"}));
}

TEST_F(ClipboardOwnersE2E, QuittingRightAfterABurstOfCopiesKeepsEveryRecordedCopy) {
    // After the first copy of a burst the others wait to be saved together; a file
    // list copied right after it, then a quit, comes before that save is due.
    auto burst =
        owner({"--interval-ms", "20", "--copies", "30", "--target", "UTF8_STRING=burst copy %n"});
    ASSERT_TRUE(burst);
    ASSERT_TRUE(burst->waitFor("own 30 0"));
    ASSERT_TRUE(desktop->setClipboard("file:///etc/hosts\r\n", "text/uri-list"));
    // Taken into the history, the file list may still wait to be saved: only the
    // log says what the history held before the quit.
    ASSERT_TRUE(waitUntil([&] { return recordedCount("file") == 1; }, 10s));
    const int recorded = recordedCount("text") + 1;
    ASSERT_GE(recorded, 2);
    const std::vector<QString> stored = storedTexts(); // quits kelo first
    EXPECT_EQ(int(stored.size()), recorded) << kelo->stderrText().toStdString();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.front(), QStringLiteral("<file>"));
}

TEST_F(ClipboardOwnersE2E, ALongFloodIsReadAtABoundedRateAndItsNewestCopyIsKept) {
    const int copies = 600;
    const auto start = std::chrono::steady_clock::now();
    auto flood = owner({"--interval-ms", "5", "--copies", QString::number(copies), "--target",
                        "UTF8_STRING=flood copy %n"});
    ASSERT_TRUE(flood);
    ASSERT_TRUE(flood->waitFor(QStringLiteral("own %1 0").arg(copies), 1, 60s));
    // At least as long as the flood lasted.
    const auto lasted = std::chrono::steady_clock::now() - start;
    // The newest copy is read once the next read is due.
    ASSERT_TRUE(flood->waitFor(QStringLiteral("answer UTF8_STRING %1").arg(copies), 1, 10s))
        << flood->log().join('\n').toStdString();
    // Up to fifty reads back to back, then one every 50 ms.
    const int reads = flood->log().filter(QStringLiteral("answer UTF8_STRING ")).size();
    EXPECT_LE(reads, 50 + int(lasted / 50ms) + 2) << "of " << copies << " copies";
    // The owner has answered; kelo takes the answer in and saves it a moment later.
    // Quitting before then would only lose a read still in flight.
    const QString newest = QStringLiteral("flood copy %1").arg(copies);
    EXPECT_TRUE(
        waitUntil([&] { return savedEntries().value(0).section('|', 1, 1) == newest; }, 10s))
        << describeSaved();
    const std::vector<QString> stored = storedTexts();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.front(), newest);
    const QSet<QString> distinct(stored.begin(), stored.end());
    EXPECT_EQ(int(distinct.size()), int(stored.size())) << "no copy recorded twice";
}
