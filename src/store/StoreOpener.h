#pragma once

#include "store/StoreState.h"

#include <QString>

struct sqlite3;

namespace kelo::store {

struct OpenedStore {
    sqlite3* db = nullptr;
    FallbackReason reason = FallbackReason::None;
    QString detail;
};

// Creates the folder (0700) if needed and opens or creates the store file in it
// (0600, its side files alike). An existing folder and files of the user are made
// 0700 and 0600; ones of another user are refused (NotOwned) and left alone. A
// file that exists is then probed without changing a byte of it or of its side
// files; only a file that passes is opened for writing. On failure `db` is null
// and the reason says why.
OpenedStore openStoreFile(const QString& folder, const QString& fileName);

// An empty store in memory with the same schema; null if even that fails.
sqlite3* openMemoryStore(QString* error);

// Asks for the write-ahead log; false when SQLite kept another journal mode,
// which `mode` names.
bool useWriteAheadLog(sqlite3* db, QString* mode);

// Creates `path` and any missing parents with mode 0700 whatever the umask.
bool makePrivateFolder(const QString& path, QString* error);

} // namespace kelo::store
