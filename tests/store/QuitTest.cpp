#include "StoreFixtures.h"

#include "FakePlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelo;
using namespace kelo::store;
using test::StoreFolder;

namespace {

std::unique_ptr<ClipboardItem> textItem(const QString& text) {
    return std::make_unique<ClipboardItem>(ClipboardItem::Kind::Text, text, std::nullopt,
                                           QList<QByteArray>{}, std::nullopt, std::nullopt);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Rows of `table` in a copy of the main store file alone, as a backup that does
// not know about the -wal file would have it.
int rowsInMainFileAlone(const QString& storeFile, const char* table) {
    QTemporaryDir copy;
    const QString alone = copy.filePath(QStringLiteral("Kelo.store"));
    if (!QFile::copy(storeFile, alone))
        return -1;
    return test::countRows(alone, table);
}

} // namespace

// The program's own path: the shared store, which is never closed, in an
// application that quits normally. Run in a child process, so that the process
// ends the way the program's does, with the connection still open.
TEST(Quit, AfterANormalQuitTheStoreFileAloneHoldsEverySavedChange) {
    QTemporaryDir dataHome;
    const QString folder = QDir(dataHome.path()).filePath(QStringLiteral("Kelo"));
    const QString storeFile = folder + QStringLiteral("/Kelo.store");
    {
        // A store from an earlier run, restored readable by everyone.
        test::FakePlatform platform;
        Persistence earlier(Persistence::Options{folder, {}});
        earlier.context().insert(textItem(QStringLiteral("earlier")));
        ASSERT_TRUE(earlier.context().save());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(storeFile).constData(), 0644), 0);

    constexpr int kSaved = 30;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        test::FakePlatform platform;
        int argc = 1;
        char name[] = "kelo-store-quit";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        Persistence& store = Persistence::shared();
        if (!store.isOnDisk() || modeOf(storeFile) != 0600 || modeOf(folder) != 0700)
            ::_exit(2);
        for (int i = 0; i < kSaved; ++i) {
            store.context().insert(textItem(QString::number(i)));
            if (!store.context().save())
                ::_exit(3);
        }
        store.context().insert(textItem(QStringLiteral("never saved")));
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        app.exec();
        // The process ends here without closing the store, as the program's does.
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0) << "2: not on disk or not private, 3: a save failed";

    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(storeFile), 0600u);
    EXPECT_EQ(rowsInMainFileAlone(storeFile, "clipboard_item"), kSaved + 1);
}

TEST(Quit, ACheckpointKeepsUnsavedChangesForTheNextSave) {
    test::FakePlatform platform;
    StoreFolder dir;
    auto store = dir.open();
    auto& ctx = store->context();
    ClipboardItem* saved = ctx.insert(textItem(QStringLiteral("saved")));
    ASSERT_TRUE(ctx.save());
    saved->setIsPinned(true);
    ctx.insert(textItem(QStringLiteral("unsaved")));

    ASSERT_TRUE(store->checkpoint());
    EXPECT_EQ(rowsInMainFileAlone(dir.storeFile(), "clipboard_item"), 1);
    EXPECT_EQ(QFileInfo(dir.storeFile() + "-wal").size(), 0) << "the log is emptied";

    EXPECT_TRUE(ctx.save()) << "the changes made before the checkpoint are written now";
    ASSERT_TRUE(store->checkpoint());
    EXPECT_EQ(rowsInMainFileAlone(dir.storeFile(), "clipboard_item"), 2);
    store.reset();
    auto reopened = dir.open();
    const auto items = reopened->context().fetchClipboardItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[1]->isPinned());
}
