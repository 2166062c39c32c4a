#include "ClipboardFixture.h"

#include "clipboard/ClipboardHistoryModel.h"
#include "clipboard/ClipboardViews.h"
#include "clipboard/RelativeTime.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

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
