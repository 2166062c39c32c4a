#pragma once

#include "QtPrinters.h"

#include "store/Persistence.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace kelo::test {

// A store folder of its own under a temporary directory.
struct StoreFolder {
    QTemporaryDir root;
    QString folder() const { return root.filePath(QStringLiteral("data/Kelo")); }
    QString storeFile() const { return folder() + QStringLiteral("/Kelo.store"); }
    std::unique_ptr<store::Persistence> open(store::WallClock clock = {}) const {
        return std::make_unique<store::Persistence>(store::Persistence::Options{folder(), clock});
    }
};

// Name -> SHA-256 of every file in `folder` (a plain file is listed as itself).
QMap<QString, QByteArray> checksums(const QString& path);

// Rows of `table` read straight from the file, or -1 when it cannot be read.
int countRows(const QString& storeFile, const char* table);
// Runs SQL on the file through a plain connection (closing it checkpoints).
bool runSql(const QString& storeFile, const char* sql);

// Copies the store and whichever side files exist into `toFolder`.
void copyStoreFiles(const QString& fromFolder, const QString& toFolder);

// Overwrites `count` bytes at `offset` with pseudo-random bytes.
void scribble(const QString& file, qint64 offset, qint64 count, quint32 seed = 7);

QDateTime utc(const char* isoTime);

} // namespace kelo::test
