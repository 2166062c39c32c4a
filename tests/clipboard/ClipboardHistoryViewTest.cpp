#include "ClipboardFixture.h"

#include "clipboard/ClipboardHistoryModel.h"
#include "clipboard/ClipboardViews.h"
#include "clipboard/RelativeTime.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace kelo;
using namespace kelo::test;

namespace {

class HistoryView : public ClipboardFixture {
protected:
    QQmlEngine engine;
    std::unique_ptr<clipboard::ClipboardHistoryModel> model;
    std::unique_ptr<QQuickItem> root;

    void load() {
        model = std::make_unique<clipboard::ClipboardHistoryModel>(*service);
        QQmlComponent component(&engine, clipboard::historyViewUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{"service", QVariant::fromValue<QObject*>(service.get())},
             {"history", QVariant::fromValue<QObject*>(model.get())}})));
        ASSERT_TRUE(root) << component.errorString().toStdString();
    }
    QString text(const char* name) {
        auto* o = root->findChild<QObject*>(name);
        return o ? o->property("text").toString() : QString("<no %1>").arg(name);
    }
    void insertText(const QString& t) {
        platform.clock.advance(std::chrono::milliseconds(1));
        context().insert(std::make_unique<store::ClipboardItem>(store::ClipboardItem::Kind::Text, t,
                                                                std::nullopt, QList<QByteArray>{},
                                                                std::nullopt, std::nullopt));
    }
};

// Drives every animation of the program by hand: a test steps the time.
class SteppedAnimations final : public QAnimationDriver {
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }
    qint64 elapsed() const override { return now_; }
    void step(int ms) {
        now_ += ms;
        advance();
    }

private:
    qint64 now_ = 0;
};

// The view in a window of the panel's size, its rows laid out as on screen.
class HistoryViewOnScreen : public HistoryView {
protected:
    SteppedAnimations animations;
    QQuickWindow window;
    QQuickItem* list = nullptr;

    void show() {
        load();
        ASSERT_TRUE(root);
        window.resize(552, 560);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(552, 560));
        window.show();
        list = root->findChild<QQuickItem*>("historyList");
        ASSERT_TRUE(list);
        settle();
    }
    // Lets the list lay its rows out and any scroll run to its end: steps until the
    // list and the selected row have stood still for a few frames (on a busy
    // machine the list may lay rows out a turn or two later).
    void settle() {
        double lastY = -1;
        QRectF lastRow;
        for (int i = 0, still = 0; i < 200 && still < 5; ++i) {
            animations.step(16);
            QCoreApplication::processEvents();
            list->polish();
            window.contentItem()->ensurePolished();
            list->ensurePolished();
            const double y = list->property("contentY").toDouble();
            const QRectF row = selectedRowInView();
            still = (i >= 24 && y == lastY && row == lastRow) ? still + 1 : 0;
            lastY = y;
            lastRow = row;
        }
    }
    // The selected row's place in the list's view, or a null rectangle when the
    // list has no row for it.
    QRectF selectedRowInView() {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                  Q_ARG(int, service->selectedIndex()));
        if (!row)
            return {};
        return row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
    }
    bool selectedRowWhollyInView() {
        const QRectF r = selectedRowInView();
        return !r.isNull() && r.top() >= -0.5 && r.bottom() <= list->height() + 0.5;
    }
    std::string describeSelected() {
        const QRectF r = selectedRowInView();
        return QString("row %1 at y %2..%3 in a view %4 high (contentY %5)")
            .arg(service->selectedIndex())
            .arg(r.top())
            .arg(r.bottom())
            .arg(list->height())
            .arg(list->property("contentY").toDouble())
            .toStdString();
    }
};

} // namespace

TEST_F(HistoryView, SaysWhyItIsEmpty) {
    load();
    EXPECT_EQ(text("emptyText"), "Nothing copied yet");
    EXPECT_EQ(text("clearButton"), "Clear…");
    auto* field = root->findChild<QObject*>("searchField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("placeholder").toString(), "Search clipboard history…");
    platform.settings.setValue("clipboardEnabled", false);
    EXPECT_EQ(text("emptyText"), "Clipboard history is off");
    auto* confirm = root->findChild<QObject*>("confirmClear");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->property("title").toString(), "Clear clipboard history?");
    auto* cancel = root->findChild<QObject*>("cancelButton");
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->property("highlighted").toBool()) << "Cancel is the default button";

    // The panel passes every key to an open popup: the view says when one is.
    const QVariant open = root->property("popupOpen");
    ASSERT_TRUE(open.isValid());
    EXPECT_FALSE(open.toBool());
}

TEST_F(HistoryView, ShowsAtMostSixtyRowsPinnedFirstAndADashForAnEmptyPreview) {
    for (int i = 0; i < 75; ++i)
        insertText(QString("entry %1").arg(i));
    insertText("   ");
    context().save();
    service->reload();
    service->togglePin(service->items().last()); // entry 0, the oldest
    load();
    ASSERT_EQ(model->count(), 60);
    auto row = [&](int i, int role) { return model->data(model->index(i), role).toString(); };
    EXPECT_EQ(row(0, clipboard::ClipboardHistoryModel::PreviewRole), "entry 0");
    EXPECT_EQ(row(1, clipboard::ClipboardHistoryModel::PreviewRole), "—");
    EXPECT_EQ(row(2, clipboard::ClipboardHistoryModel::PreviewRole), "entry 74");
    EXPECT_EQ(row(2, clipboard::ClipboardHistoryModel::SubtitleTimeRole), "now");
    EXPECT_EQ(root->findChild<QObject*>("historyList")->property("count").toInt(), 60);

    service->setSelectedIndex(5);
    service->setSearchText("entry 1");
    EXPECT_EQ(service->selectedIndex(), 0) << "typing moves the selection to the first row";
    EXPECT_EQ(model->count(), 11);
}

// One two-line entry among one-line ones, or an image among them: the list
// estimates the rows it has not laid out from the ones it has, wrongly here. The
// arrows wrap between the first and the last row, and step one row at a time;
// whatever the heights, the selected row ends wholly in view.
TEST_F(HistoryViewOnScreen, TheSelectedRowIsWhollyInViewWhateverTheRowsHeights) {
    struct Case {
        const char* name;
        int oddRow; // where the taller entry sits in the rows shown
        bool image;
    } cases[] = {{"a two-line text near the top", 3, false},
                 {"a two-line text near the bottom", 50, false},
                 {"an image near the top", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        context().removeUnpinnedClipboardItems();
        // Newest first: the entry inserted last is the first row.
        const int total = 75;
        for (int i = total - 1; i >= 0; --i) {
            if (i == c.oddRow && c.image) {
                platform.clock.advance(std::chrono::milliseconds(1));
                context().insert(std::make_unique<store::ClipboardItem>(
                    store::ClipboardItem::Kind::Image, std::nullopt, png(200, 80),
                    QList<QByteArray>{}, std::nullopt, std::nullopt));
            } else if (i == c.oddRow) {
                insertText(QString("entry %1 that is long enough to wrap onto a second line "
                                   "of the clipboard history's rows, which it does")
                               .arg(i));
            } else {
                insertText(QString("entry %1").arg(i));
            }
        }
        context().save();
        service->reload();
        service->setSelectedIndex(0);
        show();
        ASSERT_EQ(list->property("count").toInt(), 60);
        ASSERT_TRUE(selectedRowWhollyInView()) << describeSelected();

        service->setSelectedIndex(59); // Up from the first row
        settle();
        EXPECT_TRUE(selectedRowWhollyInView()) << describeSelected();
        service->setSelectedIndex(0); // Down from the last
        settle();
        EXPECT_TRUE(selectedRowWhollyInView()) << describeSelected();
        EXPECT_NEAR(selectedRowInView().top(), 0, 0.5) << "no gap above the first row";
        for (int i = 1; i < 60; ++i) {
            service->setSelectedIndex(i);
            settle();
            EXPECT_TRUE(selectedRowWhollyInView()) << describeSelected();
        }
        for (int i = 58; i >= 0; --i) {
            service->setSelectedIndex(i);
            settle();
            EXPECT_TRUE(selectedRowWhollyInView()) << describeSelected();
        }
        root.reset();
    }
}

TEST_F(HistoryView, TypingInsertsAndRemovesOnlyTheRowsThatComeOrGo) {
    for (int i = 0; i < 75; ++i)
        insertText(QString("entry %1 %2").arg(i).arg(i % 2 ? "odd" : "even"));
    context().save();
    service->reload();
    load();
    auto* list = qobject_cast<QQuickItem*>(root->findChild<QObject*>("historyList"));
    ASSERT_TRUE(list);
    int resets = 0, inserted = 0, removed = 0;
    QObject::connect(model.get(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(
        model.get(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    QObject::connect(model.get(), &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    auto rowsAre = [&](const char* query) {
        service->setSearchText(query);
        const auto want = service->visibleItems();
        ASSERT_EQ(model->count(), want.size()) << query;
        EXPECT_EQ(list->property("count").toInt(), want.size()) << query;
        for (int i = 0; i < want.size(); ++i)
            EXPECT_EQ(model->itemAt(i), want[i]) << query << " row " << i;
    };

    // Scrolled down, then typing: the matches show from the first one.
    list->setProperty("contentY", 600);
    rowsAre("entry");
    EXPECT_EQ(resets + inserted + removed, 0) << "the same 60 rows stay as they are";
    EXPECT_EQ(list->property("contentY").toDouble(), 0.0);

    rowsAre("odd"); // 30 of the 60 rows stay, 7 older ones come
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(removed, 30);
    EXPECT_EQ(inserted, 7);
    rowsAre("entry 7"); // entries 7 and 70...74
    rowsAre("entry 7 odd");
    rowsAre("nothing like it");
    rowsAre("");
    EXPECT_EQ(model->data(model->index(0), clipboard::ClipboardHistoryModel::PreviewRole),
              "entry 74 even");

    // An entry deleted and a new one copied: the row shows the new entry, not
    // what the deleted one left behind.
    service->setSearchText("entry 74");
    service->deleteItem(service->visibleItems().front());
    insertText("entry 74 again");
    context().save();
    service->reload();
    EXPECT_EQ(model->data(model->index(0), clipboard::ClipboardHistoryModel::PreviewRole),
              "entry 74 again");
    rowsAre("entry 74");
}

TEST(RelativeTime, NamesHowLongAgo) {
    const QDateTime now = QDateTime::fromString("2026-03-10T12:00:00Z", Qt::ISODate);
    struct Case {
        qint64 secondsAgo;
        const char* text;
    } cases[] = {{5, "now"},
                 {60, "1 minute ago"},
                 {150, "2 minutes ago"},
                 {3600, "1 hour ago"},
                 {86400, "yesterday"},
                 {3 * 86400, "3 days ago"},
                 {8 * 86400, "last week"},
                 {40 * 86400, "last month"},
                 {800 * 86400, "2 years ago"}};
    for (const auto& c : cases)
        EXPECT_EQ(clipboard::relativeTime(now.addSecs(-c.secondsAgo), now), c.text);
}
