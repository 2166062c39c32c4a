/*
 * Helpers that let store tests inspect and damage store files from outside the store. Checksums
 * and row counts compare file contents before and after an operation. runSql and scribble change
 * files directly, copyStoreFiles clones a store together with its side files, and utc builds exact
 * instants from literal text.
 */
#include "StoreFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kelo::test {

static QByteArray sha256(const QString& file) {
    QFile f(file);
    // A marker takes the place of the hash, so an unreadable file keeps its entry and still shows
    // up as a difference.
    if (!f.open(QIODevice::ReadOnly))
        return "unreadable";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

QMap<QString, QByteArray> checksums(const QString& path) {
    QMap<QString, QByteArray> out;
    QFileInfo info(path);
    if (info.isFile()) {
        out.insert(info.fileName(), sha256(path));
        return out;
    }
    // Lists one level only; Hidden and System make sure every entry is seen, and subfolders get a
    // fixed marker instead of a hash.
    const auto entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                  QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries)
        out.insert(e.fileName(), e.isFile() ? sha256(e.filePath()) : QByteArray("<folder>"));
    return out;
}

int countRows(const QString& storeFile, const char* table) {
    sqlite3* db = nullptr;
    int count = -1;
    // Opens read-write without create, so a missing file yields -1 instead of a new, empty
    // database.
    if (sqlite3_open_v2(QFile::encodeName(storeFile).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK) {
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            count = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    // Runs on every path, including after a failed open.
    sqlite3_close(db);
    return count;
}

bool runSql(const QString& storeFile, const char* sql) {
    sqlite3* db = nullptr;
    // Unlike countRows, this may create the file; the && skips the exec when the open fails.
    bool ok = sqlite3_open_v2(QFile::encodeName(storeFile).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void copyStoreFiles(const QString& fromFolder, const QString& toFolder) {
    QDir().mkpath(toFolder);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString name = QStringLiteral("Kelo.store") + QLatin1String(suffix);
        const QString from = QDir(fromFolder).filePath(name);
        if (QFile::exists(from)) {
            // A failed ASSERT_TRUE returns only from this helper, so the caller keeps running
            // unless it checks for fatal failures.
            ASSERT_TRUE(QFile::copy(from, QDir(toFolder).filePath(name))) << name.toStdString();
        }
    }
}

void scribble(const QString& file, qint64 offset, qint64 count, quint32 seed) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The seeded generator gives the same bytes on every run, so the damage is reproducible.
    QRandomGenerator random(seed);
    QByteArray noise(count, Qt::Uninitialized);
    for (char& c : noise)
        c = char(random.bounded(256));
    f.seek(offset);
    f.write(noise);
}

QDateTime utc(const char* isoTime) {
    QDateTime t = QDateTime::fromString(QString::fromLatin1(isoTime), Qt::ISODateWithMs);
    // Setting the spec after parsing reads the text's fields as UTC instead of converting them
    // from local time.
    t.setTimeSpec(Qt::UTC);
    return t;
}

} // namespace kelo::test
