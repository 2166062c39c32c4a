#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kelo::e2e {

// What the sqlite3 shell answers for `sql` on the store file `file`: one row a
// line, columns parted by '|'. Kelo keeps its store in write-ahead mode, so this
// reads what it has saved while it runs. Nothing when sqlite3 fails; its message
// then goes to `error` when given.
std::optional<QStringList> queryStore(const QString& file, const QString& sql,
                                      QString* error = nullptr);

// The one number such a query answers (a COUNT), or -1 when it fails.
int storeCount(const QString& file, const QString& sql);

} // namespace kelo::e2e
