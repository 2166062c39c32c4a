/*
 * Opens the store file in the chosen folder and builds the main-thread StoreContext on it. If the
 * file cannot be opened, it falls back to a database in memory and records the reason and detail.
 * The shared instance is created on first use, never deleted, and checkpointed on quit. checkpoint
 * and statusText both branch on whether the store ended up on disk.
 */
#include "store/Persistence.h"

#include "store/StoreLog.h"
#include "store/StoreLogText.h"
#include "store/StoreOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <sqlite3.h>

namespace kelo::store {

Persistence::Persistence(Options options, QObject* parent) : QObject(parent) {
    const QString folder = options.folder.isEmpty() ? defaultFolder() : options.folder;
    // The path is worked out even when the file cannot be used, for the warning and for
    // storePath().
    path_ = QDir(folder).filePath(kFileName);

    OpenedStore opened = openStoreFile(folder, kFileName);
    sqlite3* db = opened.db;
    if (!db) {
        location_ = StoreLocation::InMemory;
        reason_ = opened.reason;
        detail_ = opened.detail;
        qCWarning(lcStore).noquote() << logtext::kInMemory << describe(reason_)
                                     << "(" + detail_ + ")," << path_ << "is left unchanged";
        QString error;
        db = openMemoryStore(&error);
        if (!db)
            qFatal("kelo.store: not even a store in memory can be opened: %s", qPrintable(error));
    }
    context_ = std::make_unique<StoreContext>(db, std::move(options.clock));
    // The context's save failures reach users of Persistence through its own saveFailed signal.
    connect(context_.get(), &StoreContext::saveFailed, this, &Persistence::saveFailed);
}

Persistence::~Persistence() = default;

Persistence& Persistence::shared() {
    static Persistence* instance = [] {
        auto* made = new Persistence(Options{});
        // The connection is never closed (closing would checkpoint): without this
        // the saves of the run would stay in the -wal file beside the store.
        if (auto* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, made, &Persistence::checkpoint);
        return made;
    }();
    return *instance;
}

bool Persistence::checkpoint() {
    // For a store in memory this returns true without asking the context.
    return !isOnDisk() || context_->checkpoint();
}

QString Persistence::defaultFolder() {
    // XDG: a relative $XDG_DATA_HOME is invalid and ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // Only an absolute $XDG_DATA_HOME is used; for example, "data" falls back to ~/.local/share.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(kFolderName);
}

QString Persistence::statusText() const {
    if (isOnDisk())
        return describe(FallbackReason::None);
    return QStringLiteral("in memory: %1").arg(describe(reason_));
}

} // namespace kelo::store
