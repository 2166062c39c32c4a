/*
 * Tests ClipboardService over a fake clipboard, apps, clock and settings, with a real store
 * underneath. It covers how a copy's kind is chosen and which app it is credited to, and the
 * folding of a repeated newest entry. It also covers trimming to the limit with pinned entries
 * exempt, and skipping concealed, disabled, oversized copies and Kelo's own writes. Search and
 * visible rows, clearing, and the timing of reads and saves are checked too. board() is the fake
 * clipboard; holdReads keeps a read open until finishRead. texts() and items() list the history
 * newest first, with pinned entries ahead.
 */
#include "ClipboardFixture.h"

#include "clipboard/ClipboardImage.h"

#include <QDateTime>

using namespace kelo;
using namespace kelo::test;
using Kind = store::ClipboardItem::Kind;
using Status = platform::ClipboardRead::Status;

namespace {

// One case of the kind test: the MIME types offered, the bytes for some of them, the plain text
// offered alongside, and the kind expected.
struct KindCase {
    const char* name;
    QStringList types;
    QHash<QString, QByteArray> data;
    std::optional<QString> text;
    std::optional<Kind> expected; // none: nothing recorded
};

} // namespace

using ClipboardService = ClipboardFixture;

// The order is file list, then image, then text. An image that comes with text stays an image only
// when the text is blank or a lone https or data address; a sentence or a mailto link makes the
// copy text.
TEST_F(ClipboardService, DecidesTheKindFileListThenImageThenText) {
    const QByteArray image = png(4, 3);
    const QStringList png = {"image/png", "UTF8_STRING"};
    const KindCase cases[] = {
        {"files win over image and text",
         {"text/uri-list", "image/png", "UTF8_STRING"},
         {{"text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/c\r\n"}, {"image/png", image}},
         "a b.txt",
         Kind::File},
        {"gnome file list",
         {"x-special/gnome-copied-files"},
         {{"x-special/gnome-copied-files", "copy\nfile:///etc/hosts"}},
         std::nullopt,
         Kind::File},
        {"a web address in the list is no file list",
         {"text/uri-list", "UTF8_STRING"},
         {{"text/uri-list", "https://example.org/\r\n"}},
         "https://example.org/",
         Kind::Text},
        {"image alone", {"image/png"}, {{"image/png", image}}, std::nullopt, Kind::Image},
        {"image with its https address",
         png,
         {{"image/png", ClipboardFixture::png(5, 3)}},
         "https://example.org/a.png",
         Kind::Image},
        {"image with a data address",
         png,
         {{"image/png", ClipboardFixture::png(6, 3)}},
         " data:image/png;base64,AAAA\n",
         Kind::Image},
        {"image with a sentence",
         png,
         {{"image/png", image}},
         "see https://example.org/a.png",
         Kind::Text},
        {"image with a mail link",
         png,
         {{"image/png", image}},
         "mailto:someone@example.org",
         Kind::Text},
        {"image with only white space",
         png,
         {{"image/png", ClipboardFixture::png(7, 3)}},
         " \n\t",
         Kind::Image},
        {"another image format becomes PNG",
         {"image/bmp"},
         {{"image/bmp",
           [] {
               // Builds 5x5 BMP bytes; the service stores them converted, as the PNG signature
               // check further down confirms.
               QByteArray b;
               QBuffer buf(&b);
               buf.open(QIODevice::WriteOnly);
               QImage(5, 5, QImage::Format_RGB32).save(&buf, "BMP");
               return b;
           }()}},
         std::nullopt,
         Kind::Image},
        {"an invalid PNG records nothing",
         {"image/png"},
         {{"image/png", "\x89PNG\r\n\x1a\nnot really"}},
         std::nullopt,
         std::nullopt},
        {"a single space records nothing", {"UTF8_STRING"}, {}, " ", std::nullopt},
        {"text", {"UTF8_STRING"}, {}, "hello", Kind::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        board().copy(c.types, c.data, c.text);
        // before is taken after the copy but before the poll, so a case expecting nothing checks
        // that the count did not change.
        const int before = int(service->items().size());
        poll();
        if (!c.expected) {
            EXPECT_EQ(service->items().size(), before);
            continue;
        }
        ASSERT_EQ(service->items().size(), before + 1);
        // front() is the newest entry, the one this poll added.
        auto* item = service->items().front();
        EXPECT_EQ(item->kind(), *c.expected);
        // An entry fills only its kind's field: the text for Text, the image bytes for Image, the
        // paths for File.
        EXPECT_EQ(item->text().has_value(), *c.expected == Kind::Text) << "only its kind's field";
        EXPECT_EQ(item->imageData().has_value(), *c.expected == Kind::Image);
        EXPECT_EQ(item->filePaths().isEmpty(), *c.expected != Kind::File);
        if (*c.expected == Kind::Text) {
            EXPECT_EQ(item->text(), c.text) << "kept untrimmed";
        }
        if (*c.expected == Kind::Image) {
            EXPECT_TRUE(item->imageData()->startsWith("\x89PNG"));
        }
    }
    // last() is the oldest entry, the first case; its uri-list gave two paths, with %20 decoded to
    // a space, while the offered text "a b.txt" was not kept.
    auto* files = service->items().last();
    EXPECT_EQ(files->filePaths(), (QList<QByteArray>{"/tmp/a b.txt", "/tmp/c"}));
}

TEST_F(ClipboardService, RecordsTheAppInFrontWhenTheCopyHappened) {
    board().copyText("from the editor");
    platform.apps.frontmostPid = 202; // the user moved on before the poll
    poll();
    ASSERT_EQ(service->items().size(), 1);
    // The entry names the app that was in front when the copy was made, not the one in front at
    // the poll.
    EXPECT_EQ(service->items()[0]->sourceAppName(), std::optional<QString>("Editor"));
    EXPECT_EQ(service->items()[0]->sourceBundleID(), std::optional<QString>("org.example.Editor"));

    // With no app in front, the entry has no app name.
    platform.apps.frontmostPid.reset();
    copyAndPoll("from nowhere");
    EXPECT_FALSE(service->items()[0]->sourceAppName().has_value());
}

TEST_F(ClipboardService, FoldsARepeatIntoTheNewestEntryOnly) {
    copyAndPoll("A");
    const QDateTime first = service->items()[0]->createdAt();
    platform.clock.advance(std::chrono::seconds(5));
    // Copying "A" again 5 s later adds no row but moves the entry's date forward.
    copyAndPoll("A");
    ASSERT_EQ(texts(), QStringList{"A"});
    EXPECT_GT(service->items()[0]->createdAt(), first) << "the repeat moves the entry's date";

    copyAndPoll("B");
    // Only the newest entry absorbs a repeat: "A" after "B" is a new row even though an older "A"
    // exists.
    copyAndPoll("A");
    EXPECT_EQ(texts(), (QStringList{"A", "B", "A"}));
    copyAndPoll("A\n");
    EXPECT_EQ(texts().size(), 4) << "compared untrimmed";
}

TEST_F(ClipboardService, TrimsOnlyUnpinnedEntriesAndOnlyOnInsert) {
    // 50 is the smallest limit there is.
    platform.settings.setValue("clipboardLimit", 50);
    copyAndPoll("pinned");
    service->togglePin(service->items()[0]);
    // Fifty-two unpinned copies against a limit of 50 trim the oldest two, "1" and "2"; the pinned
    // entry is neither counted nor trimmed, leaving 51 rows with it first.
    for (int i = 1; i <= 52; ++i)
        copyAndPoll(QString::number(i));
    QStringList kept{"pinned"};
    for (int i = 52; i >= 3; --i)
        kept << QString::number(i);
    EXPECT_EQ(texts(), kept);

    platform.settings.setValue("clipboardLimit", 100);
    for (int i = 53; i <= 60; ++i)
        copyAndPoll(QString::number(i));
    // 51 + 8 = 59 rows, all within the limit of 100.
    ASSERT_EQ(texts().size(), 59);
    platform.settings.setValue("clipboardLimit", 1); // read as 50
    service->reload();
    EXPECT_EQ(texts().size(), 59) << "a new limit deletes nothing by itself";
    // The next insert trims to 50 unpinned rows, "61" down to "12", with "pinned" still first: 51
    // rows in all.
    copyAndPoll("61");
    EXPECT_EQ(texts().size(), 51);
    EXPECT_EQ(texts().front(), QStringLiteral("pinned"));
    EXPECT_EQ(texts()[1], QStringLiteral("61"));
    EXPECT_EQ(texts().back(), QStringLiteral("12"));
}

TEST_F(ClipboardService, FoldsAndTrimsWhatTheStoreSharedWithAnotherKeloHolds) {
    // The Kelo of another display with the same home records into the same file.
    store::Persistence other({dir.filePath("Kelo"), {}});
    ASSERT_TRUE(other.isOnDisk()) << other.fallbackDetail().toStdString();
    auto theirCopy = [&](const QString& text) {
        platform.clock.advance(std::chrono::milliseconds(10));
        other.context().insert(std::make_unique<store::ClipboardItem>(
            store::ClipboardItem::Kind::Text, text, std::nullopt, QList<QByteArray>{}, std::nullopt,
            std::nullopt));
        ASSERT_TRUE(other.context().save());
    };
    // A copy here is saved within the save interval; the other waits for it meanwhile.
    auto myCopy = [&](const QString& text) {
        copyAndPoll(text);
        // Advancing by the save interval lets this copy be saved before the other instance writes.
        platform.clock.advance(clipboard::ClipboardService::kSaveInterval);
    };
    platform.settings.setValue("clipboardLimit", 50);
    myCopy("mine");
    theirCopy("theirs");
    // Their copy is the store's newest: copied here too, it is folded into it.
    myCopy("theirs");
    // Both rows show here, and the other store holds two rows too, so the fold wrote no third row.
    EXPECT_EQ(texts(), (QStringList{"theirs", "mine"}));
    EXPECT_EQ(other.context().fetchClipboardItems().size(), 2);

    // 49 more of theirs bring the store to 51 rows, and "mine again" makes 52.
    for (int i = 1; i <= 49; ++i)
        theirCopy(QStringLiteral("theirs %1").arg(i));
    myCopy("mine again");
    // 52 in the store, trimmed to the newest 50 of them.
    ASSERT_EQ(texts().size(), 50);
    EXPECT_EQ(texts().front(), QStringLiteral("mine again"));
    // The two oldest, "mine" and "theirs", were trimmed, and the other instance now reads 50 rows
    // as well.
    EXPECT_EQ(texts().back(), QStringLiteral("theirs 1"));
    EXPECT_EQ(other.context().fetchClipboardItems().size(), 50);
}

TEST_F(ClipboardService, ALimitBelowOneMeansTwoHundred) {
    // A missing value, zero, a negative number, "0" and a non-number all read as 200.
    for (QVariant stored : {QVariant(), QVariant(0), QVariant(-3), QVariant("0"), QVariant("x")}) {
        if (stored.isValid())
            platform.settings.setValue("clipboardLimit", stored);
        else
            platform.settings.remove("clipboardLimit");
        EXPECT_EQ(service->limit(), 200) << stored.toString().toStdString();
    }
    platform.settings.setValue("clipboardLimit", "50");
    EXPECT_EQ(service->limit(), 50);
    platform.settings.setValue("clipboardLimit", 20);
    EXPECT_EQ(service->limit(), 50) << "kept within the settings window's range";
    platform.settings.setValue("clipboardLimit", 5000);
    // Above the range, 5000 is read as 1000.
    EXPECT_EQ(service->limit(), 1000);
}

TEST_F(ClipboardService, AClockSteppedBackNeverTrimsTheNewEntry) {
    platform.settings.setValue("clipboardLimit", 50);
    for (int i = 1; i <= 50; ++i)
        copyAndPoll(QStringLiteral("old %1").arg(i));
    // Stepping the wall clock back a day dates the new entry before all 50 old ones.
    platform.clock.wallStart -= std::chrono::hours(24);
    copyAndPoll("new");
    EXPECT_TRUE(texts().contains("new"));
    EXPECT_EQ(texts().size(), 50);
    EXPECT_FALSE(texts().contains("old 1")) << "the oldest goes instead";
}

// Each of these markers makes the service skip the copy without reading its text.
TEST_F(ClipboardService, SkipsConcealedAndUnreadableCopiesAndNeverLooksAgain) {
    const QStringList markers = {"x-kde-passwordManagerHint", "org.nspasteboard.ConcealedType",
                                 "org.nspasteboard.TransientType"};
    for (const QString& marker : markers) {
        board().copyText("hunter2", {marker});
        poll();
        EXPECT_TRUE(service->items().isEmpty()) << marker.toStdString();
        EXPECT_FALSE(board().reads.contains("text")) << "a secret is never even read";
    }
    board().copyText("unknown types");
    // With no type list the service cannot tell whether the copy is concealed, so it records
    // nothing.
    board().typeList.reset();
    poll();
    EXPECT_TRUE(service->items().isEmpty()) << "an unreadable type list fails closed";
    // Restoring the list and polling again records nothing, because that change is not read a
    // second time.
    board().typeList = QStringList{"UTF8_STRING"};
    poll();
    EXPECT_TRUE(service->items().isEmpty()) << "that change was consumed";
}

TEST_F(ClipboardService, RecordsNothingWhileOffEvenAfterAnIniRestartAndForgetsThoseChanges) {
    // Both "false" and "0" turn recording off.
    platform.settings.setValue("clipboardEnabled", QString("false"));
    copyAndPoll("while off");
    platform.settings.setValue("clipboardEnabled", QString("0"));
    copyAndPoll("still off");
    EXPECT_TRUE(service->items().isEmpty());
    EXPECT_FALSE(service->isEnabled());
    platform.settings.setValue("clipboardEnabled", QString("maybe"));
    EXPECT_TRUE(service->isEnabled()) << "not a boolean reads as on";
    poll();
    EXPECT_TRUE(service->items().isEmpty()) << "changes seen while off are never recorded";
}

TEST_F(ClipboardService, RefusesPayloadsOverTheBounds) {
    // Text one character over kMaxTextBytes, and an image one byte over kMaxImageBytes, are each
    // refused.
    board().copyText(QString(clipboard::kMaxTextBytes + 1, QChar('a')));
    poll();
    board().copy({"image/png"}, {{"image/png", QByteArray(clipboard::kMaxImageBytes + 1, 'x')}});
    poll();
    // 60 megapixels in a small file: refused from its header, never decoded.
    board().copy({"image/png"}, {{"image/png", png(10000, 6000, QImage::Format_Mono)}});
    poll();
    EXPECT_TRUE(service->items().isEmpty());
}

TEST_F(ClipboardService, AWriteBackIsNotRecordedAndKeepsItsPlace) {
    copyAndPoll("one");
    copyAndPoll("two");
    const QDateTime date = service->items()[1]->createdAt();
    // Writing the older entry back puts "one" on the clipboard; the poll afterwards adds nothing
    // and keeps both the order and that entry's date.
    service->copyToPasteboard(service->items()[1]);
    ASSERT_EQ(board().writes.size(), 1u);
    EXPECT_EQ(board().writes[0].text, std::optional<QString>("one"));
    poll();
    EXPECT_EQ(texts(), (QStringList{"two", "one"}));
    EXPECT_EQ(service->items()[1]->createdAt(), date);
}

// The first entry is 130 x's followed by " needle", from the default app in front; the second
// comes from pid 202, whose app name is Browser.
TEST_F(ClipboardService, SearchTrimsOnlySpacesAndTabsAndMatchesPreviewOrAppName) {
    copyAndPoll(QString(130, QChar('x')) + " needle");
    platform.apps.frontmostPid = 202;
    copyAndPoll("Hello World");
    struct Case {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"", {"Hello World", QString(130, QChar('x')) + " needle"}},
        {" \thello\t ", {"Hello World"}},
        {"BROWSER", {"Hello World"}},
        {"editor", {QString(130, QChar('x')) + " needle"}},
        {"needle", {}},
        {"hello\n", {}},
    };
    // Spaces and tabs around the query are trimmed and case is ignored, but a trailing newline is
    // kept, so "hello\n" matches nothing. "needle" begins at character 132, past the preview, so
    // it matches nothing either.
    for (const auto& c : cases) {
        service->setSearchText(c.query);
        QStringList got;
        for (auto* item : service->filteredItems())
            got.append(*item->text());
        EXPECT_EQ(got, c.expected) << c.query;
    }
}

TEST_F(ClipboardService, TheRowsAreTheFirstMatchesWhateverTheQueryGrewFrom) {
    // 150 entries, newest first: "note 149 beta", ..., "note 0 alpha"; every
    // third has "beta", every fifth comes from another app.
    for (int i = 0; i < 150; ++i) {
        // Pid 202 on every fifth copy gives those rows another app name to match, as "brow" and
        // "browser" do.
        platform.apps.frontmostPid = i % 5 == 0 ? 202 : 101;
        copyAndPoll(QString("note %1 %2").arg(i).arg(i % 3 == 0 ? "beta" : "alpha"));
    }
    auto expectFirstMatches = [&](const QString& query) {
        service->setSearchText(query);
        const auto all = service->filteredItems();
        // The visible rows must equal the first kVisibleLimit of a full filter, whatever query the
        // previous search narrowed or widened from.
        EXPECT_EQ(service->visibleItems(), all.mid(0, clipboard::ClipboardService::kVisibleLimit))
            << "query " << query.toStdString();
    };
    // Typing (each query grows from the last), BackSpace, a query that matches
    // nothing and grows, one that grows in the middle, the app's name.
    for (const char* q : {"n",       "no",     "not",     "note",     "note ", "note 1",
                          "note 14", "note 1", "note",    "",         "b",     "be",
                          "beta",    "bet",    "x",       "xy",       "beta",  "note 3 beta",
                          "note 3",  "brow",   "browser", "BROWSER ", "e",     ""})
        expectFirstMatches(q);

    // The entries change under a kept query: a pin moves one to the top, a
    // deletion takes one away, a new copy comes first.
    service->setSearchText("beta");
    // last() is the oldest entry, "note 0 beta"; pinning it moves it to the top of the matches.
    service->togglePin(service->items().last()); // note 0 beta
    expectFirstMatches("beta");
    expectFirstMatches("bet");
    // Deletes the second visible row.
    service->deleteItem(service->visibleItems().at(1));
    expectFirstMatches("beta");
    // The new copy must come first among the matches.
    copyAndPoll("the newest beta");
    expectFirstMatches("beta");
    expectFirstMatches("bet");
}

TEST_F(ClipboardService, ClearDeletesEveryUnpinnedRowEvenOnesTheListNeverSaw) {
    copyAndPoll("keep");
    service->togglePin(service->items()[0]);
    copyAndPoll("drop");
    // Recorded elsewhere (another path of the program) after the last reload.
    context().insert(std::make_unique<store::ClipboardItem>(Kind::Text, QString("unseen"),
                                                            std::nullopt, QList<QByteArray>{},
                                                            std::nullopt, std::nullopt));
    context().save();
    // The clear deletes unpinned rows in the store itself, so "unseen", inserted after the list
    // was loaded, goes too and one row remains.
    EXPECT_TRUE(service->clearHistory());
    EXPECT_EQ(texts(), QStringList{"keep"});
    EXPECT_EQ(context().fetchClipboardItems().size(), 1);
}

TEST_F(ClipboardService, ClearReportsAFailedSave) {
    copyAndPoll("drop");
    // The gate refuses every commit, so the clear cannot be saved.
    context().setCommitGate([] { return false; });
    // reported starts true, so only a historyCleared(false) can make the check pass.
    bool reported = true;
    QObject::connect(service.get(), &clipboard::ClipboardService::historyCleared,
                     [&](bool ok) { reported = ok; });
    EXPECT_FALSE(service->clearHistory());
    EXPECT_FALSE(reported);
}

TEST_F(ClipboardService, ReadsEachChangeAtOnceAndSleepsWhileNothingChanges) {
    service->startPolling();
    // Starting twice must add no second watcher or timer.
    service->startPolling();
    EXPECT_EQ(platform.clock.activeTimerCount(), 0u) << "an idle clipboard wakes nothing";
    EXPECT_EQ(board().readsStarted, 0);
    for (const char* text : {"first", "second", "third"})
        board().copyText(text); // read and recorded as each is made, no time passing
    EXPECT_EQ(texts(), (QStringList{"third", "second", "first"}));
    // One read per copy.
    EXPECT_EQ(board().readsStarted, 3);
    platform.clock.advance(std::chrono::seconds(5));
    // With nothing copied, five seconds start no read and leave no timer running.
    EXPECT_EQ(board().readsStarted, 3);
    EXPECT_EQ(platform.clock.activeTimerCount(), 0u);
}

TEST_F(ClipboardService, WhileAReadRunsOnlyTheNewestChangeIsReadNext) {
    service->startPolling();
    // Reads now stay open until finishRead ends them.
    board().holdReads = true;
    board().copyText("slow owner");
    ASSERT_EQ(board().readsStarted, 1);
    // A flood while that read waits: one read of the newest once it ends.
    for (int i = 1; i <= 100; ++i)
        board().copyText(QStringLiteral("flood %1").arg(i));
    EXPECT_EQ(board().readsStarted, 1);
    // The owner changed under the read: what it read is dropped.
    ASSERT_TRUE(board().finishRead(false));
    EXPECT_TRUE(texts().isEmpty());
    // The dropped read is followed by a single read of the newest change, "flood 100".
    EXPECT_EQ(board().readsStarted, 2);
    ASSERT_TRUE(board().finishRead());
    EXPECT_EQ(texts(), QStringList{"flood 100"});
    EXPECT_FALSE(board().finishRead()) << "nothing more to read";
    EXPECT_FALSE(service->isReading());
}

TEST_F(ClipboardService, CopiesUpToTwentyASecondAreEachReadAtOnce) {
    using namespace std::chrono_literals;
    service->startPolling();
    // 50 ms apart is twenty copies a second; at each of these rates every copy is read and
    // recorded before the next one, never queued.
    for (const auto interval : {50ms, 100ms, 400ms}) {
        const int before = board().readsStarted;
        for (int i = 1; i <= 300; ++i) {
            platform.clock.advance(interval);
            const QString text = QStringLiteral("every %1 ms: %2").arg(interval.count()).arg(i);
            board().copyText(text);
            ASSERT_EQ(texts().front(), text) << "recorded as it was copied";
            ASSERT_FALSE(service->isWaitingToRead());
        }
        EXPECT_EQ(board().readsStarted - before, 300) << interval.count();
    }
}

TEST_F(ClipboardService, AFloodPastItsBurstHasItsNewestCopyReadEveryInterval) {
    using namespace std::chrono_literals;
    using Service = clipboard::ClipboardService;
    service->startPolling();
    // 1000 copies 5 ms apart span 5 s. After the burst of kBurstReads copies read one by one, at
    // most one read per kFloodReadInterval follows, so reads fall between kBurstReads and
    // kBurstReads + 5 s / kFloodReadInterval + 1.
    const int copies = 1000;
    for (int i = 1; i <= copies; ++i) {
        platform.clock.advance(5ms);
        board().copyText(QStringLiteral("flood %1").arg(i));
    }
    const int reads = board().readsStarted;
    EXPECT_GE(reads, Service::kBurstReads) << "the burst is read copy by copy";
    EXPECT_LE(reads, Service::kBurstReads + copies * 5ms / Service::kFloodReadInterval + 1);
    // A change is left waiting for the next due read.
    ASSERT_TRUE(service->isWaitingToRead());
    // The copy read when the next read is due is the newest, and its app is the
    // one in front then.
    platform.apps.frontmostPid = 202;
    platform.clock.advance(Service::kFloodReadInterval);
    // That read takes the newest copy, "flood 1000", and credits the app in front at read time.
    EXPECT_EQ(board().readsStarted, reads + 1);
    EXPECT_EQ(texts().front(), QStringLiteral("flood %1").arg(copies));
    EXPECT_EQ(service->items().front()->sourceAppName(), std::optional<QString>("Browser"));
    QStringList recorded = texts();
    recorded.removeDuplicates();
    EXPECT_EQ(recorded.size(), texts().size()) << "no copy read twice";
    EXPECT_FALSE(service->isWaitingToRead());

    // After a quiet spell as long as the burst a new burst is read copy by copy.
    platform.clock.advance(Service::kBurstReads * Service::kFloodReadInterval);
    // Each of these kBurstReads copies starts its own read at once, on top of the single flood
    // read before.
    for (int i = 1; i <= Service::kBurstReads; ++i)
        board().copyText(QStringLiteral("next burst %1").arg(i));
    EXPECT_EQ(board().readsStarted, reads + 1 + Service::kBurstReads);
    EXPECT_EQ(texts().front(), QStringLiteral("next burst %1").arg(Service::kBurstReads));
}

TEST_F(ClipboardService, KelosOwnWriteIsNeverReadNorRecordsWhatItReplaced) {
    service->startPolling();
    board().copyText("one");
    board().copyText("two");
    const QDateTime date = service->items()[1]->createdAt();
    const int reads = board().readsStarted;
    // Writing the older entry back starts no read, adds no row and keeps that entry's date.
    service->copyToPasteboard(service->items()[1]);
    EXPECT_EQ(board().readsStarted, reads) << "the write-back is no copy";
    EXPECT_EQ(texts(), (QStringList{"two", "one"}));
    EXPECT_EQ(service->items()[1]->createdAt(), date);

    // A read that began before Kelo's write answers about a copy the write replaced.
    board().holdReads = true;
    board().copyText("replaced");
    // Kelo writes while the read of "replaced" is still open.
    service->copyToPasteboard(service->items()[0]);
    // The read ends after the write, so "replaced" is not recorded and no read of Kelo's own write
    // follows.
    ASSERT_TRUE(board().finishRead());
    EXPECT_EQ(texts(), (QStringList{"two", "one"}));
    EXPECT_EQ(board().readsStarted, reads + 1);
}

TEST_F(ClipboardService, WhatIsOnTheClipboardAtStartIsNotRecorded) {
    board().copyText("before");
    // makeService rebuilds the service over the clipboard as it stands, and the poll afterwards
    // finds nothing new.
    makeService();
    poll();
    EXPECT_TRUE(service->items().isEmpty());
}

TEST_F(ClipboardService, ABurstOfCopiesIsSavedTogetherAndNoneIsLostAtACheckpoint) {
    using namespace std::chrono_literals;
    service->startPolling();
    // After a quiet spell, a copy is saved at once.
    board().copyText("after a quiet spell");
    EXPECT_FALSE(context().hasChanges()) << "saved at once";
    // Twenty copies 5 ms apart stay in memory until the save interval ends; they are shown
    // meanwhile, under a single save timer.
    for (int i = 1; i <= 20; ++i) {
        platform.clock.advance(5ms);
        board().copyText(QStringLiteral("burst %1").arg(i));
    }
    EXPECT_TRUE(context().hasChanges()) << "the burst waits for the end of the interval";
    EXPECT_EQ(platform.clock.activeTimerCount(), 1u) << "one save for the whole burst";
    EXPECT_EQ(texts().size(), 21) << "the history shows them meanwhile";
    platform.clock.advance(clipboard::ClipboardService::kSaveInterval);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(platform.clock.activeTimerCount(), 0u);

    // Another quiet interval makes the next copy save at once again.
    platform.clock.advance(clipboard::ClipboardService::kSaveInterval);
    board().copyText("after another quiet spell");
    EXPECT_FALSE(context().hasChanges()) << "saved at once";
    board().copyText("waits");
    board().copyText("waits too");
    ASSERT_TRUE(context().hasChanges());
    // Quitting checkpoints the store, which rolls back what is not saved.
    ASSERT_TRUE(persistence->checkpoint());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(platform.clock.activeTimerCount(), 0u);

    // Reopening the store from disk shows 24 entries, 1 + 20 + 1 + 2, with "waits too" newest, so
    // the two still waiting at the checkpoint were not lost.
    service.reset();
    persistence.reset();
    persistence =
        std::make_unique<store::Persistence>(store::Persistence::Options{dir.filePath("Kelo"), {}});
    ASSERT_TRUE(persistence->isOnDisk());
    makeService();
    EXPECT_EQ(texts().size(), 24);
    EXPECT_EQ(texts().front(), QStringLiteral("waits too"));
}

TEST_F(ClipboardService, TheListAfterEachCopyIsWhatTheStoreHolds) {
    // The list is kept up to date without fetching: it has to stay what a fresh
    // load of the store gives, in the same order, through folds, pins, trims and
    // a clock that steps back.
    platform.settings.setValue("clipboardLimit", 50);
    // A fresh service over the same store context loads the list as stored; its ids are the
    // reference order.
    auto loaded = [&] {
        clipboard::ClipboardService fresh(platform.clipboardFake, platform.apps, platform.clock,
                                          platform.settings, context());
        QList<qint64> ids;
        for (auto* item : fresh.items())
            ids.append(item->persistentId());
        return ids;
    };
    auto shown = [&] {
        QList<qint64> ids;
        for (auto* item : service->items())
            ids.append(item->persistentId());
        return ids;
    };
    for (int i = 1; i <= 60; ++i) {
        // When i is a multiple of 7 the text repeats that of copy i − 1, which was just copied, so
        // it folds; for example, copy 7 repeats "copy 6".
        copyAndPoll(QStringLiteral("copy %1").arg(i % 7 == 0 ? i - 1 : i)); // some repeats
        // At i = 3, 13, 23 and so on, the last row in the list is pinned.
        if (i % 10 == 3)
            service->togglePin(service->items().back());
        // The clock steps back an hour at copy 40 and forward two hours at copy 45, so the dates
        // no longer follow copy order.
        if (i == 40)
            platform.clock.wallStart -= std::chrono::hours(1);
        if (i == 45)
            platform.clock.wallStart += std::chrono::hours(2);
        ASSERT_EQ(shown(), loaded()) << "after copy " << i;
    }
}
