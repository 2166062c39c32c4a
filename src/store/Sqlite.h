#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace kelo::store {

// One prepared statement, finalized with the object. Binding indexes start at 1,
// column indexes at 0, as in SQLite itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return stmt_ != nullptr; }

    void bindNull(int index);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString& text);
    void bind(int index, const std::optional<QString>& text);
    void bindBlob(int index, const QByteArray& bytes);

    // True while a row is available; false at the end and on an error (see ok()).
    bool step();
    // Runs to completion; true when no step failed.
    bool run();
    bool ok() const { return ok_; }
    int resultCode() const { return lastCode_; }

    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    QByteArray blob(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = true;
    int lastCode_ = 0;
};

// Runs statements that take no parameters; false on the first failure.
bool execute(sqlite3* db, const char* sql);
// The connection's last error as readable text.
QString lastError(sqlite3* db);

} // namespace kelo::store
