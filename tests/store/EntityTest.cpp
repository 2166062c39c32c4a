/*
 * Tests the store's model objects and how they persist. ClipboardItem, Workspace, WorkspaceWindow
 * and AppUsageEvent are inserted into a StoreContext, saved, and read back from a fresh open of
 * the same StoreFolder to check that every field survives. In-memory tests check kind parsing,
 * previews, change signals and frame normalising. The later tests cover the context itself: one
 * object per record, unsaved changes lost on close, failed saves kept for the next try, image
 * bytes read on demand, refused frames, and a row the database rejects being dropped without
 * holding back the rest.
 */
#include "StoreFixtures.h"

#include "FakePlatform.h"
#include "store/Preview.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace kelo;
using namespace kelo::store;
using test::StoreFolder;

namespace {

// Gives s repeated n times, or an empty string when n is zero or less.
QString repeat(const QString& s, int n) {
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A text item with only the text set; every other optional field is empty.
std::unique_ptr<ClipboardItem> textItem(const QString& text) {
    return std::make_unique<ClipboardItem>(ClipboardItem::Kind::Text, text, std::nullopt,
                                           QList<QByteArray>{}, std::nullopt, std::nullopt);
}

} // namespace

TEST(ClipboardItem, EveryFieldSurvivesReopening) {
    test::FakePlatform platform;
    StoreFolder dir;
    // Built with an explicit length because the bytes contain zeros that would otherwise end the
    // literal.
    const QByteArray png("\x89PNG\r\n\x1a\n\x00\xff\x00 bytes", 17);
    // A space, a byte that is not UTF-8 and an empty component must survive.
    const QList<QByteArray> paths{QByteArray("/home/u/My Files/r\xe9sum\xe9.pdf"),
                                  QByteArray("/tmp/\xff\xfe name "), QByteArray()};
    // Leading and trailing spaces, a NUL and a character outside the Basic Multilingual Plane must
    // all come back unchanged.
    const QString text = QStringLiteral("  line\n\u0000nul \U0001F600 ");
    qint64 imageId = 0, fileId = 0, textId = 0;
    QDateTime created;
    {
        auto store = dir.open();
        auto& ctx = store->context();
        auto* image = ctx.insert(std::make_unique<ClipboardItem>(
            ClipboardItem::Kind::Image, std::nullopt, png, QList<QByteArray>{},
            QStringLiteral("org.example.Paint"), QStringLiteral("Paint")));
        // Advancing the fake clock gives each item its own creation time, and the fetch returns
        // the newest first: plain, then files, then image.
        platform.clock.advance(std::chrono::milliseconds(1500));
        auto* files = ctx.insert(std::make_unique<ClipboardItem>(
            ClipboardItem::Kind::File, std::nullopt, std::nullopt, paths,
            QStringLiteral("org.example.Files"), std::nullopt));
        files->setIsPinned(true);
        platform.clock.advance(std::chrono::milliseconds(1));
        auto* plain = ctx.insert(textItem(text));
        ASSERT_TRUE(ctx.save());
        imageId = image->persistentId();
        fileId = files->persistentId();
        textId = plain->persistentId();
        created = plain->createdAt();
    }
    auto store = dir.open();
    ASSERT_TRUE(store->isOnDisk());
    const auto items = store->context().fetchClipboardItems();
    ASSERT_EQ(items.size(), 3);

    const ClipboardItem* plain = items[0];
    EXPECT_EQ(plain->persistentId(), textId);
    EXPECT_EQ(plain->kindRaw(), "text");
    EXPECT_EQ(plain->text(), text);
    EXPECT_EQ(plain->imageData(), std::nullopt);
    EXPECT_TRUE(plain->filePaths().isEmpty());
    EXPECT_EQ(plain->createdAt(), created);
    // The creation time is the fake clock's start plus the 1.501 s advanced, kept to the
    // millisecond.
    EXPECT_EQ(plain->createdAt(), test::utc("2025-12-18T00:00:01.501"));
    EXPECT_FALSE(plain->isPinned());
    EXPECT_EQ(plain->sourceBundleID(), std::nullopt);
    EXPECT_EQ(plain->sourceAppName(), std::nullopt);

    const ClipboardItem* files = items[1];
    EXPECT_EQ(files->persistentId(), fileId);
    EXPECT_EQ(files->kind(), ClipboardItem::Kind::File);
    EXPECT_EQ(files->filePaths(), paths);
    EXPECT_EQ(files->text(), std::nullopt);
    EXPECT_TRUE(files->isPinned());
    EXPECT_EQ(files->sourceBundleID(), QStringLiteral("org.example.Files"));
    EXPECT_EQ(files->sourceAppName(), std::nullopt);

    const ClipboardItem* image = items[2];
    EXPECT_EQ(image->persistentId(), imageId);
    EXPECT_EQ(image->kind(), ClipboardItem::Kind::Image);
    EXPECT_EQ(image->imageData(), png);
    EXPECT_EQ(image->sourceAppName(), QStringLiteral("Paint"));
}

TEST(ClipboardItem, EmptyValuesStayPresentAndDefaultsApply) {
    test::FakePlatform platform;
    StoreFolder dir;
    {
        auto store = dir.open();
        store->context().insert(
            std::make_unique<ClipboardItem>(ClipboardItem::Kind::Image, QString(""), QByteArray(),
                                            QList<QByteArray>{}, QString(""), QString("")));
        // A default-constructed item reads back as kind text with no text and no image.
        store->context().insert(std::make_unique<ClipboardItem>());
        ASSERT_TRUE(store->context().save());
    }
    auto store = dir.open();
    const auto items = store->context().fetchClipboardItems();
    ASSERT_EQ(items.size(), 2);
    // items[0] is the default-constructed item, although it was inserted second.
    const ClipboardItem* bare = items[0];
    EXPECT_EQ(bare->kindRaw(), "text");
    EXPECT_EQ(bare->text(), std::nullopt);
    EXPECT_EQ(bare->imageData(), std::nullopt);
    const ClipboardItem* empty = items[1];
    EXPECT_EQ(empty->text(), QString(""));
    EXPECT_EQ(empty->imageData(), QByteArray());
    EXPECT_EQ(empty->sourceBundleID(), QString(""));
    EXPECT_EQ(empty->sourceAppName(), QString(""));
}

TEST(ClipboardItem, KindReadsUnknownRawValuesAsText) {
    // Only the exact lowercase image and file pick those kinds. Anything else, including an empty
    // string or another case, reads as Text.
    const std::pair<const char*, ClipboardItem::Kind> cases[] = {
        {"image", ClipboardItem::Kind::Image}, {"file", ClipboardItem::Kind::File},
        {"text", ClipboardItem::Kind::Text},   {"", ClipboardItem::Kind::Text},
        {"video", ClipboardItem::Kind::Text},  {"Image", ClipboardItem::Kind::Text},
    };
    for (const auto& [raw, kind] : cases) {
        ClipboardItem item;
        item.setKindRaw(QString::fromLatin1(raw));
        EXPECT_EQ(item.kind(), kind) << raw;
    }
}

TEST(ClipboardItem, TextPreviewCountsUserPerceivedCharacters) {
    // Several code points joined by zero-width joiners, yet one user-perceived character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString accented = QStringLiteral("e\u0301");
    const QString ellipsis = QStringLiteral("\u2026");
    // The preview is trimmed at both ends, counted in grapheme clusters, and cut at 120 with one
    // ellipsis added. For example, 125 accented e's are 250 code units but 125 clusters, so they
    // become 120 clusters plus the ellipsis.
    const struct {
        const char* name;
        std::optional<QString> text;
        QString preview;
    } cases[] = {
        {"none", std::nullopt, ""},
        {"only white space", QStringLiteral(" \n\t\r\n "), ""},
        {"exactly 120", repeat("a", 120), repeat("a", 120)},
        {"121 is cut", repeat("a", 121), repeat("a", 120) + ellipsis},
        {"trimmed before counting", "  \n" + repeat("b", 118) + " \n\n ", repeat("b", 118)},
        {"inner white space kept", " a  b\nc ", "a  b\nc"},
        {"120 emoji clusters", repeat(family, 120), repeat(family, 120)},
        {"121 emoji clusters", repeat(family, 121), repeat(family, 120) + ellipsis},
        {"combining marks", repeat(accented, 125), repeat(accented, 120) + ellipsis},
        {"emoji at the cut", repeat("x", 119) + family + "yz",
         repeat("x", 119) + family + ellipsis},
    };
    for (const auto& c : cases) {
        ClipboardItem item;
        item.setText(c.text);
        EXPECT_EQ(item.preview(), c.preview) << c.name;
        EXPECT_EQ(item.text(), c.text) << c.name << ": the stored text is not changed";
    }
}

TEST(ClipboardItem, ImageAndFilePreviews) {
    ClipboardItem image;
    image.setKindRaw("image");
    image.setText(QStringLiteral("ignored"));
    // An image's preview is always Image, whatever text it holds.
    EXPECT_EQ(image.preview(), "Image");

    // A file preview lists each path's last non-empty component, joined by a comma and a space. /
    // stays /, a bare name is itself, doubled and trailing slashes are skipped, and UTF-8 bytes
    // are decoded.
    const struct {
        QList<QByteArray> paths;
        QString preview;
    } cases[] = {
        {{"/Users/a/Report.pdf", "/tmp/x/"}, "Report.pdf, x"},
        {{}, ""},
        {{"/"}, "/"},
        {{"name only"}, "name only"},
        {{"/a//b//"}, "b"},
        {{"/tmp/caf\xc3\xa9 menu.txt"}, QStringLiteral("caf\u00e9 menu.txt")},
    };
    for (const auto& c : cases) {
        ClipboardItem item;
        item.setKindRaw("file");
        item.setFilePaths(c.paths);
        EXPECT_EQ(item.preview(), c.preview) << c.paths.join('|').toStdString();
    }
}

TEST(ClipboardItem, SettersNotifyOnlyOnChange) {
    ClipboardItem item;
    int pinned = 0, previews = 0;
    QObject::connect(&item, &ClipboardItem::isPinnedChanged, [&] { ++pinned; });
    QObject::connect(&item, &ClipboardItem::previewChanged, [&] { ++previews; });
    item.setIsPinned(true);
    item.setIsPinned(true);
    item.setText(QStringLiteral("a"));
    item.setText(QStringLiteral("a"));
    item.setIsPinned(false);
    // isPinned fired on false→true and again on true→false, and preview fired once for the text.
    // Repeated equal values sent nothing.
    EXPECT_EQ(pinned, 2);
    EXPECT_EQ(previews, 1);
}

TEST(WorkspaceWindow, FrameIsStandardised) {
    // A negative size is flipped: the origin moves by it and the size turns positive. For example,
    // x 100 with width -40 becomes x 60 with width 40. A negative origin on its own is kept.
    const struct {
        Rect given, stored;
    } cases[] = {
        {{100, 50, -40, 30}, {60, 50, 40, 30}},
        {{100, 50, 40, -30}, {100, 20, 40, 30}},
        {{-5, -5, 10, 10}, {-5, -5, 10, 10}},
    };
    for (const auto& c : cases) {
        WorkspaceWindow w(QStringLiteral("b"), QStringLiteral("A"), std::nullopt, c.given);
        EXPECT_EQ(w.x(), c.stored.x);
        EXPECT_EQ(w.y(), c.stored.y);
        EXPECT_EQ(w.width(), c.stored.width);
        EXPECT_EQ(w.height(), c.stored.height);
        EXPECT_EQ(w.frame().x, c.stored.x);
        EXPECT_EQ(w.frame().height, c.stored.height);
    }
}

TEST(Workspace, WindowsAndFieldsSurviveReopening) {
    test::FakePlatform platform;
    StoreFolder dir;
    const QDateTime used = test::utc("2026-01-02T03:04:05.678");
    {
        auto store = dir.open();
        auto ws = std::make_unique<Workspace>(QStringLiteral("Writing"), Workspace::kDefaultSymbol);
        ws->appendWindow(std::make_unique<WorkspaceWindow>(
            "org.example.Editor", "Editor", QStringLiteral("Draft"), Rect{100, 250, 800, 600}));
        ws->appendWindow(std::make_unique<WorkspaceWindow>("org.example.Term", "Term", std::nullopt,
                                                           Rect{0.5, -3, 1, 2}));
        Workspace* saved = store->context().insert(std::move(ws));
        // Inserting the workspace points each of its windows back at the stored workspace.
        EXPECT_EQ(saved->windows()[0]->workspace(), saved);
        // A window added after the insert goes to the store too.
        saved->appendWindow(
            std::make_unique<WorkspaceWindow>("org.example.Mail", "Mail", QString(""), Rect{}));
        saved->setLastUsedAt(used);
        ASSERT_TRUE(store->context().save());
    }
    auto store = dir.open();
    const auto list = store->context().fetchWorkspaces();
    ASSERT_EQ(list.size(), 1);
    const Workspace* ws = list[0];
    EXPECT_EQ(ws->name(), "Writing");
    EXPECT_EQ(ws->symbolName(), "square.grid.2x2");
    // createdAt comes from the fake clock, which was never advanced in this test.
    EXPECT_EQ(ws->createdAt(), test::utc("2025-12-18T00:00:00.000"));
    EXPECT_EQ(ws->lastUsedAt(), used);
    ASSERT_EQ(ws->windows().size(), 3);
    const WorkspaceWindow* editor = ws->windows()[0];
    EXPECT_EQ(editor->bundleID(), "org.example.Editor");
    EXPECT_EQ(editor->appName(), "Editor");
    EXPECT_EQ(editor->title(), QStringLiteral("Draft"));
    EXPECT_EQ(editor->frame().y, 250);
    EXPECT_EQ(editor->frame().width, 800);
    EXPECT_EQ(editor->workspace(), ws);
    const WorkspaceWindow* term = ws->windows()[1];
    EXPECT_EQ(term->title(), std::nullopt);
    EXPECT_EQ(term->x(), 0.5);
    EXPECT_EQ(term->y(), -3);
    EXPECT_EQ(ws->windows()[2]->title(), QString(""));
}

TEST(Workspace, DeletingOneTakesOnlyItsWindows) {
    test::FakePlatform platform;
    StoreFolder dir;
    {
        auto store = dir.open();
        auto& ctx = store->context();
        Workspace* doomed = nullptr;
        for (const char* name : {"keep", "drop"}) {
            auto ws = std::make_unique<Workspace>(QString::fromLatin1(name), "s");
            for (int i = 0; i < 3; ++i)
                ws->appendWindow(std::make_unique<WorkspaceWindow>("b", "A", std::nullopt, Rect{}));
            doomed = ctx.insert(std::move(ws));
        }
        ASSERT_TRUE(ctx.save());
        // Deleting after a reload: the windows are not loaded and still go.
        store.reset();
        store = dir.open();
        const auto all = store->context().fetchWorkspaces();
        ASSERT_EQ(all.size(), 2);
        // drop was inserted after keep, so the newest-first order puts it at index 0.
        EXPECT_EQ(all[0]->name(), "drop");
        store->context().remove(all[0]);
        ASSERT_TRUE(store->context().save());
        (void)doomed;
    }
    // Removing drop deleted its three window rows, leaving only keep's three.
    EXPECT_EQ(test::countRows(dir.storeFile(), "workspace"), 1);
    EXPECT_EQ(test::countRows(dir.storeFile(), "workspace_window"), 3);
    auto store = dir.open();
    const auto all = store->context().fetchWorkspaces();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0]->name(), "keep");
    EXPECT_EQ(all[0]->windows().size(), 3);
}

TEST(Store, IdentifiersAreNeverReusedAfterADelete) {
    test::FakePlatform platform;
    StoreFolder dir;
    qint64 highest = 0;
    {
        auto store = dir.open();
        auto& ctx = store->context();
        ClipboardItem* last = nullptr;
        for (int i = 0; i < 3; ++i)
            last = ctx.insert(textItem(QString::number(i)));
        auto* event = ctx.insert(std::make_unique<AppUsageEvent>("a", "A", std::nullopt));
        ASSERT_TRUE(ctx.save());
        highest = last->persistentId();
        // The highest item id is the one removed, so a reused id would be exactly that value.
        ctx.remove(last);
        ctx.remove(event);
        ASSERT_TRUE(ctx.save());
    }
    auto store = dir.open();
    auto* next = store->context().insert(textItem("new"));
    auto* event = store->context().insert(std::make_unique<AppUsageEvent>("b", "B", std::nullopt));
    EXPECT_GT(next->persistentId(), highest);
    // Event ids count apart from item ids. One event had been made and deleted, so the next event
    // gets 2 and not 1.
    EXPECT_EQ(event->persistentId(), 2);
}

TEST(Store, OneObjectPerRecord) {
    test::FakePlatform platform;
    StoreFolder dir;
    auto store = dir.open();
    auto* inserted = store->context().insert(textItem("a"));
    const auto first = store->context().fetchClipboardItems();
    const auto second = store->context().fetchClipboardItems();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0], inserted) << "a fetch sees the unsaved insert as the same object";
    EXPECT_EQ(second[0], inserted);
    // Both fetches give the same pointer, and sameRecord agrees.
    EXPECT_TRUE(sameRecord(first[0], second[0]));
}

TEST(Store, UnsavedChangesAreLostAndSavedOnesKept) {
    test::FakePlatform platform;
    StoreFolder dir;
    {
        auto store = dir.open();
        auto* kept = store->context().insert(textItem("kept"));
        ASSERT_TRUE(store->context().save());
        // Changed after the save and never saved again, so the reopen shows it unpinned.
        kept->setIsPinned(true);
        store->context().insert(textItem("never saved"));
    }
    auto store = dir.open();
    const auto items = store->context().fetchClipboardItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("kept"));
    EXPECT_FALSE(items[0]->isPinned());
}

TEST(Store, AFailedSaveKeepsChangesForTheNextSave) {
    test::FakePlatform platform;
    StoreFolder dir;
    {
        auto store = dir.open();
        auto& ctx = store->context();
        auto* old = ctx.insert(textItem("old"));
        auto* gone = ctx.insert(textItem("gone"));
        ASSERT_TRUE(ctx.save());

        int failures = 0;
        QObject::connect(store.get(), &Persistence::saveFailed, [&] { ++failures; });
        bool diskFull = true;
        // The gate is asked on each save. While it answers false the save fails and saveFailed is
        // emitted once per attempt.
        ctx.setCommitGate([&] { return !diskFull; });
        auto* fresh = ctx.insert(textItem("fresh"));
        old->setIsPinned(true);
        ctx.remove(gone);
        EXPECT_FALSE(ctx.save());
        EXPECT_EQ(failures, 1);
        // The objects keep their values and fetches still see them.
        EXPECT_TRUE(old->isPinned());
        auto items = ctx.fetchClipboardItems();
        // Two items: fresh is seen, and the removal of gone still applies in memory.
        EXPECT_EQ(items.size(), 2);
        EXPECT_TRUE(items.contains(fresh));
        // An edit made between failed saves joins the changes still pending.
        old->setText(QStringLiteral("old, edited"));
        EXPECT_FALSE(ctx.save());
        EXPECT_EQ(failures, 2);
        diskFull = false;
        // With the gate open, one save writes the insert, the pin, the edit and the removal
        // together.
        EXPECT_TRUE(ctx.save());
    }
    auto store = dir.open();
    const auto items = store->context().fetchClipboardItems();
    ASSERT_EQ(items.size(), 2);
    // fresh is newest, so it comes first, and old kept both its edit and its pin.
    EXPECT_EQ(items[0]->text(), QStringLiteral("fresh"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("old, edited"));
    EXPECT_TRUE(items[1]->isPinned());
}

TEST(ClipboardItem, ImageBytesAreReadOnlyWhenAskedFor) {
    test::FakePlatform platform;
    StoreFolder dir;
    {
        auto store = dir.open();
        store->context().insert(std::make_unique<ClipboardItem>(
            ClipboardItem::Kind::Image, std::nullopt, QByteArray("first"), QList<QByteArray>{},
            std::nullopt, std::nullopt));
        ASSERT_TRUE(store->context().save());
    }
    auto store = dir.open();
    const auto items = store->context().fetchClipboardItems();
    ASSERT_EQ(items.size(), 1);
    // An image's preview needs no bytes, so this does not read them.
    EXPECT_EQ(items[0]->preview(), "Image");
    // Changed behind the context's back after the fetch: a fetch that had read the
    // bytes would still hold the old ones.
    ASSERT_TRUE(test::runSql(dir.storeFile(), "UPDATE clipboard_image SET bytes = 'second'"));
    // The bytes come from the table as it is at the time of the call.
    EXPECT_EQ(items[0]->imageData(), QByteArray("second"));
}

TEST(WorkspaceWindow, FramesThatAreNotNumbersAreRefusedWhereTheyEnter) {
    test::FakePlatform platform;
    StoreFolder dir;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    {
        auto store = dir.open();
        auto ws = std::make_unique<Workspace>(QStringLiteral("Desk"), Workspace::kDefaultSymbol);
        // Each bad rect has one NaN or infinite component. appendWindow answers null for each and
        // adds nothing.
        for (const Rect& bad : {Rect{nan, 0, 10, 10}, Rect{0, inf, 10, 10}, Rect{0, 0, -inf, 10},
                                Rect{0, 0, 10, nan}}) {
            EXPECT_EQ(
                ws->appendWindow(std::make_unique<WorkspaceWindow>("b", "A", std::nullopt, bad)),
                nullptr);
        }
        EXPECT_TRUE(ws->windows().isEmpty());
        WorkspaceWindow* kept = ws->appendWindow(
            std::make_unique<WorkspaceWindow>("b", "A", std::nullopt, Rect{1, 2, 3, 4}));
        Workspace* saved = store->context().insert(std::move(ws));
        ASSERT_TRUE(store->context().save());

        int notices = 0;
        QObject::connect(kept, &WorkspaceWindow::frameChanged, [&] { ++notices; });
        EXPECT_FALSE(kept->setX(nan));
        EXPECT_FALSE(kept->setY(-inf));
        EXPECT_FALSE(kept->setWidth(inf));
        EXPECT_FALSE(kept->setHeight(nan));
        // Each setter refused its non-finite value with false and sent no frameChanged, so the
        // frame is unchanged.
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(kept->frame(), (Rect{1, 2, 3, 4}));
        EXPECT_TRUE(kept->setX(5));
        EXPECT_TRUE(kept->setX(5)) << "an equal number is accepted, silently";
        // setX(5) changed the frame and signalled once. The equal second call answered true but
        // sent no signal, so notices is 1.
        EXPECT_EQ(notices, 1);
        // A later window of the same workspace is still saved.
        EXPECT_NE(saved->appendWindow(
                      std::make_unique<WorkspaceWindow>("c", "C", std::nullopt, Rect{7, 8, 9, 10})),
                  nullptr);
        EXPECT_TRUE(store->context().save());
    }
    auto store = dir.open();
    const auto list = store->context().fetchWorkspaces();
    ASSERT_EQ(list.size(), 1);
    ASSERT_EQ(list[0]->windows().size(), 2);
    // x 5 was saved; the refused values never reached the store.
    EXPECT_EQ(list[0]->windows()[0]->frame(), (Rect{5, 2, 3, 4}));
    EXPECT_EQ(list[0]->windows()[1]->frame(), (Rect{7, 8, 9, 10}));
}

// The store itself refuses one change (here a trigger stands in for any row the
// store cannot take). That change is dropped and reported; every other change of
// the same and of later saves is still written.
TEST(Store, AChangeTheStoreRefusesNeverHoldsBackTheOthers) {
    using Change = std::function<void(StoreContext&, ClipboardItem * stored)>;
    // Each case adds a trigger that aborts one kind of row write. The test then makes that write
    // plus an ordinary insert in the same save.
    const struct {
        const char* name;
        const char* trigger;
        Change refused;
    } cases[] = {
        {"an insert",
         "CREATE TRIGGER refuse BEFORE INSERT ON app_usage_event WHEN NEW.bundle_id = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [](StoreContext& ctx, ClipboardItem*) {
             ctx.insert(std::make_unique<AppUsageEvent>("bad", "Bad", std::nullopt));
         }},
        {"an update",
         "CREATE TRIGGER refuse BEFORE UPDATE ON clipboard_item WHEN NEW.text = 'forbidden' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [](StoreContext&, ClipboardItem* stored) {
             stored->setText(QStringLiteral("forbidden"));
         }},
        {"the second row of an insert",
         "CREATE TRIGGER refuse BEFORE INSERT ON clipboard_image "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [](StoreContext& ctx, ClipboardItem*) {
             ctx.insert(std::make_unique<ClipboardItem>(ClipboardItem::Kind::Image, std::nullopt,
                                                        QByteArray("png"), QList<QByteArray>{},
                                                        std::nullopt, std::nullopt));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakePlatform platform;
        StoreFolder dir;
        {
            auto store = dir.open();
            store->context().insert(textItem("stored"));
            ASSERT_TRUE(store->context().save());
        }
        // The trigger is written into the file while no store is open, so the next open works
        // against it.
        ASSERT_TRUE(test::runSql(dir.storeFile(), c.trigger));
        {
            auto store = dir.open();
            ASSERT_TRUE(store->isOnDisk());
            auto& ctx = store->context();
            QStringList failures;
            QObject::connect(store.get(), &Persistence::saveFailed,
                             [&](const QString& why) { failures.append(why); });
            // value(0) gives null on an empty list, which the next assert catches.
            ClipboardItem* stored = ctx.fetchClipboardItems().value(0);
            ASSERT_TRUE(stored);
            c.refused(ctx, stored);
            ctx.insert(textItem("same save"));
            // The refused change makes the whole save answer false, yet "same save" is still
            // written.
            EXPECT_FALSE(ctx.save()) << "the drop is reported";
            ASSERT_EQ(failures.size(), 1);
            EXPECT_TRUE(failures[0].contains("refused")) << failures[0].toStdString();
            ctx.insert(textItem("next save"));
            EXPECT_TRUE(ctx.save());
            ctx.insert(std::make_unique<AppUsageEvent>("good", "Good", std::nullopt));
            EXPECT_TRUE(ctx.save());
            // Later saves do not report the dropped change again.
            EXPECT_EQ(failures.size(), 1);
        }
        // There is no image row, and the texts below have no empty entry for the image item, so
        // its first row was not kept either.
        EXPECT_EQ(test::countRows(dir.storeFile(), "clipboard_image"), 0) << "nothing half-written";
        auto store = dir.open();
        QStringList texts;
        for (const ClipboardItem* item : store->context().fetchClipboardItems())
            texts.append(item->text().value_or(QString()));
        // Newest first. In the update case stored still reads "stored", because the refused update
        // was dropped.
        EXPECT_EQ(texts, (QStringList{"next save", "same save", "stored"}));
        // A cut-off far in the future fetches every usage event. Only good remains, because bad
        // was refused.
        const auto events =
            store->context().fetchUsageEventsBefore(test::utc("2100-01-01T00:00:00"));
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0]->bundleID(), "good");
    }
}
