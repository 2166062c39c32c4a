/*
 * Runs the sqlite3 shell as a child process on a store file and turns its output into lines, or
 * into a single integer for count queries.
 */
#include "StoreQuery.h"

#include <QProcess>

namespace kelo::e2e {

std::optional<QStringList> queryStore(const QString& file, const QString& sql, QString* error) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    // The 10 s limit is not multiplied by timeScale(). A timeout, a crash or a non-zero exit all
    // give nothing.
    if (!sqlite.waitForFinished(10000) || sqlite.exitStatus() != QProcess::NormalExit ||
        sqlite.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("sqlite3 failed: ") +
                     QString::fromUtf8(sqlite.readAllStandardError()) + sqlite.errorString();
        return std::nullopt;
    }
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

int storeCount(const QString& file, const QString& sql) {
    const auto rows = queryStore(file, sql);
    // Exactly one non-empty line is required, so a query answering several rows also gives -1.
    if (!rows || rows->size() != 1)
        return -1;
    bool ok = false;
    const int n = rows->front().trimmed().toInt(&ok);
    return ok ? n : -1;
}

} // namespace kelo::e2e
