/*
 * Wraps the SQLite C API for the store. Statement owns one prepared statement, binds parameters by
 * value, steps through rows and converts columns to Qt types. execute and lastError serve
 * statements without parameters and error reporting. A Statement keeps the last result code and an
 * ok flag that a failed prepare or step turns false and nothing turns back, so callers step until
 * false and then ask ok().
 */
#include "store/Sqlite.h"

#include "store/StoreLog.h"

#include <sqlite3.h>

namespace kelo::store {

Statement::Statement(sqlite3* db, const char* sql) {
    // A length of -1 makes SQLite read sql up to its terminating zero; on failure the handle is
    // cleared so isValid() answers false and step() does nothing.
    lastCode_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (lastCode_ != SQLITE_OK) {
        ok_ = false;
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    // Finalizing a null handle does nothing in SQLite, so a statement that never prepared is
    // destroyed the same way.
    sqlite3_finalize(stmt_);
}

void Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
}

void Statement::bind(int index, qint64 value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
}

void Statement::bind(int index, const QString& text) {
    // An empty text is stored as "" and never as NULL: the pointer stays non-null.
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because utf8 is
    // destroyed when this call returns.
    sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, const std::optional<QString>& text) {
    if (text)
        bind(index, *text);
    else
        bindNull(index);
}

void Statement::bindBlob(int index, const QByteArray& bytes) {
    // A null data pointer would bind NULL; pointing at a static byte with length 0 binds an empty
    // blob instead, as the NOT NULL file_paths column needs.
    static const char empty = 0;
    sqlite3_bind_blob(stmt_, index, bytes.isEmpty() ? &empty : bytes.constData(), int(bytes.size()),
                      SQLITE_TRANSIENT);
}

bool Statement::step() {
    if (!stmt_)
        return false;
    lastCode_ = sqlite3_step(stmt_);
    if (lastCode_ == SQLITE_ROW)
        return true;
    // SQLITE_DONE is the normal end; any other code, such as busy or a constraint failure, marks
    // the statement failed for ok().
    if (lastCode_ != SQLITE_DONE)
        ok_ = false;
    return false;
}

bool Statement::run() {
    // Discards any rows; a statement that never prepared returns false at once, and its ok_ is
    // already false.
    while (step()) {
    }
    return ok_;
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is read after the text pointer because the conversion to text can change it;
    // a NULL column yields an empty string.
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

std::optional<QString> Statement::optionalText(int column) const {
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

QByteArray Statement::blob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return QByteArray(data, sqlite3_column_bytes(stmt_, column));
}

bool execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // sqlite3_free accepts null, so the message is freed whether or not one was written; callers
    // read lastError instead.
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

QString lastError(sqlite3* db) {
    // The message followed by the extended code, for example "database is locked (5)".
    return QStringLiteral("%1 (%2)")
        .arg(QString::fromUtf8(sqlite3_errmsg(db)))
        .arg(sqlite3_extended_errcode(db));
}

} // namespace kelo::store
