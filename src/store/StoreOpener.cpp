#include "store/StoreOpener.h"

#include "store/Schema.h"
#include "store/Sqlite.h"
#include "store/StoreLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace kelo::store {

namespace {

// How long a connection waits for another one that holds the store: a Kelo on
// another display commits each change within a moment.
constexpr int kBusyTimeoutMs = 2000;

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

FallbackReason classify(int code) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return FallbackReason::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_NOLFS:
        return FallbackReason::Unreadable;
    default:
        return FallbackReason::Damaged;
    }
}

std::optional<qint64> pragmaNumber(sqlite3* db, const char* sql, int* code) {
    Statement s(db, sql);
    if (s.step())
        return s.integer(0);
    *code = s.resultCode() ? s.resultCode() : sqlite3_errcode(db);
    return std::nullopt;
}

bool inTransaction(sqlite3* db) {
    return sqlite3_get_autocommit(db) == 0;
}

// close_v2: the connection goes as soon as the caller's statements are finalized,
// so no lock outlives the probe.
OpenedStore failure(sqlite3* db, FallbackReason reason, const QString& detail) {
    if (db)
        sqlite3_close_v2(db);
    return OpenedStore{nullptr, reason, detail};
}

enum class Probe { Usable, Empty, Held };

// Reads the file through a connection that cannot change it or its side files.
// Without a log the file alone is the whole store and is opened as immutable
// (read-only, no locks, no side files made). With a log the connection must read
// it: writes are refused (query_only), the log's index is kept in heap memory
// instead of the -shm file (exclusive locking mode, whose lock needs a read-write
// descriptor, so a read-only open cannot do this), and closing neither
// checkpoints nor removes the side files. That lock cannot be had while another
// connection holds the store (the Kelo of another display with the same home):
// the probe then answers Held, and probeShared() reads it beside that connection.
// `shared`: read it beside the connections that hold it, through the -shm index
// they keep up to date anyway; nothing at rest is changed by that.
std::variant<Probe, OpenedStore> probe(const QByteArray& path, bool shared = false) {
    struct stat st {};
    const bool hasLog = ::lstat((path + "-wal").constData(), &st) == 0;
    sqlite3* db = nullptr;
    int rc;
    if (hasLog) {
        rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    } else {
        const QByteArray uri =
            "file:" + QUrl::toPercentEncoding(QFile::decodeName(path), "/") + "?immutable=1";
        rc =
            sqlite3_open_v2(uri.constData(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
    }
    if (rc != SQLITE_OK)
        return failure(db, classify(rc), QString::fromUtf8(sqlite3_errstr(rc)));
    if (hasLog && sqlite3_db_readonly(db, "main") == 1)
        return failure(db, FallbackReason::Unreadable, QStringLiteral("the file is read-only"));
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (shared)
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (!execute(db, "PRAGMA query_only = 1") ||
        (hasLog && !shared && !execute(db, "PRAGMA locking_mode = EXCLUSIVE")))
        return failure(db, FallbackReason::Unreadable, lastError(db));

    int code = 0;
    const auto pages = pragmaNumber(db, "PRAGMA page_count", &code);
    if (!pages) {
        // Held by a live connection: never a sign of damage.
        if (hasLog && !shared && (code & 0xff) == SQLITE_BUSY) {
            sqlite3_close_v2(db);
            return Probe::Held;
        }
        return failure(db, classify(code), lastError(db));
    }
    if (*pages == 0) {
        sqlite3_close_v2(db);
        return Probe::Empty;
    }
    const auto appId = pragmaNumber(db, "PRAGMA application_id", &code);
    const auto version = pragmaNumber(db, "PRAGMA user_version", &code);
    if (!appId || !version)
        return failure(db, classify(code), lastError(db));
    if (*appId != kApplicationId)
        return failure(db, FallbackReason::Damaged, QStringLiteral("not a store of this program"));
    if (*version > kSchemaVersion)
        return failure(
            db, FallbackReason::NewerSchema,
            QStringLiteral("schema version %1 is newer than %2").arg(*version).arg(kSchemaVersion));
    if (*version != kSchemaVersion)
        return failure(db, FallbackReason::Damaged,
                       QStringLiteral("unknown schema version %1").arg(*version));

    Statement check(db, "PRAGMA quick_check");
    if (!check.step())
        return failure(db, classify(check.resultCode()), lastError(db));
    const QString verdict = check.text(0);
    if (verdict != QLatin1String("ok"))
        return failure(db, FallbackReason::Damaged, verdict);
    if (!hasExpectedTables(db))
        return failure(db, FallbackReason::Damaged, QStringLiteral("tables are missing"));
    sqlite3_close_v2(db);
    return Probe::Usable;
}

// `exists`: the file was there after all (made by a Kelo starting beside this one).
bool createPrivateFile(const QByteArray& path, QString* error, bool* exists) {
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *exists = errno == EEXIST;
        *error = errnoText();
        return false;
    }
    // open() applies the umask; the mode is set again so the file is 0600 whatever it is.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!ok)
        *error = errnoText();
    return ok;
}

// Files owned by someone else keep their owner's access: their owner could read
// the store, or change it under us. Ones of our own are made private, since a
// copy or a restore may have brought them back readable by everyone.
std::optional<OpenedStore> claimPrivate(const QByteArray& path, mode_t mode, bool isFolder) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    const QString name = QFile::decodeName(path);
    if (isFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return OpenedStore{
            nullptr, isFolder ? FallbackReason::FolderMissing : FallbackReason::Unreadable,
            QStringLiteral("%1 is not a %2").arg(name, isFolder ? "folder" : "regular file")};
    if (st.st_uid != ::geteuid())
        return OpenedStore{nullptr, FallbackReason::NotOwned,
                           QStringLiteral("%1 belongs to user id %2").arg(name).arg(st.st_uid)};
    if ((st.st_mode & 07777) != mode && ::chmod(path.constData(), mode) != 0)
        return OpenedStore{nullptr, FallbackReason::Unreadable,
                           QStringLiteral("cannot make %1 private: %2").arg(name, errnoText())};
    return std::nullopt;
}

void configure(sqlite3* db) {
    // Another Kelo (another display, the same home) may be saving right now.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    execute(db, "PRAGMA foreign_keys = ON");
    QString mode;
    if (!useWriteAheadLog(db, &mode))
        qCWarning(lcStore).noquote()
            << "the store cannot use a write-ahead log (its journal mode is" << mode + "):"
            << "saves still reach the disk, but each one rewrites the journal";
    // A save that returned is on disk, also after a power loss.
    execute(db, "PRAGMA synchronous = FULL");
}

} // namespace

bool useWriteAheadLog(sqlite3* db, QString* mode) {
    // SQLite answers the mode it ended up in; it keeps the old one without an
    // error when the file system cannot share the log's index.
    Statement s(db, "PRAGMA journal_mode = WAL");
    *mode = s.step() ? s.text(0).toLower() : QStringLiteral("unknown: ") + lastError(db);
    return *mode == QLatin1String("wal");
}

bool makePrivateFolder(const QString& path, QString* error) {
    const QString clean =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().filePath(path));
    QString partial;
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        partial += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(partial);
        struct stat st {};
        if (::stat(native.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                *error = QStringLiteral("%1 is not a folder").arg(partial);
                return false;
            }
            continue;
        }
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            *error = QStringLiteral("cannot create %1: %2").arg(partial, errnoText());
            return false;
        }
        ::chmod(native.constData(), 0700);
    }
    return true;
}

OpenedStore openStoreFile(const QString& folder, const QString& fileName) {
    QString error;
    if (!makePrivateFolder(folder, &error))
        return OpenedStore{nullptr, FallbackReason::FolderMissing, error};
    if (auto refused = claimPrivate(QFile::encodeName(QDir::cleanPath(folder)), 0700, true))
        return *refused;

    const QByteArray path = QFile::encodeName(QDir(folder).filePath(fileName));
    // The side files first: SQLite gives the ones it makes the main file's mode.
    for (const char* suffix : {"-wal", "-shm", "-journal", ""})
        if (auto refused = claimPrivate(path + suffix, 0600, false))
            return *refused;

    bool fresh = false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        bool exists = false;
        if (createPrivateFile(path, &error, &exists))
            fresh = true;
        else if (!exists)
            return OpenedStore{nullptr, FallbackReason::Unreadable, error};
    }
    if (!fresh) {
        auto probed = probe(path);
        if (std::holds_alternative<Probe>(probed) && std::get<Probe>(probed) == Probe::Held)
            probed = probe(path, true);
        if (auto* failed = std::get_if<OpenedStore>(&probed))
            return *failed;
        fresh = std::get<Probe>(probed) == Probe::Empty;
    }

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK)
        return failure(db, classify(rc), QString::fromUtf8(sqlite3_errstr(rc)));
    if (sqlite3_db_readonly(db, "main") == 1)
        return failure(db, FallbackReason::Unreadable, QStringLiteral("the file is read-only"));
    configure(db);
    if (fresh) {
        // Under the write lock: a Kelo starting beside this one may have made the
        // schema since the probe.
        int code = 0;
        bool made = false;
        if (execute(db, "BEGIN IMMEDIATE")) {
            const auto version = pragmaNumber(db, "PRAGMA user_version", &code);
            made = version && *version == kSchemaVersion && hasExpectedTables(db);
        }
        if (!inTransaction(db) || (!made && !createSchema(db)) || !execute(db, "COMMIT")) {
            const QString detail = lastError(db);
            return failure(db, classify(sqlite3_errcode(db)), detail);
        }
    }
    return OpenedStore{db, FallbackReason::None, {}};
}

sqlite3* openMemoryStore(QString* error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        ":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, nullptr);
    if (rc != SQLITE_OK || !execute(db, "PRAGMA foreign_keys = ON") || !createSchema(db)) {
        *error = db ? lastError(db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

QString describe(FallbackReason reason) {
    switch (reason) {
    case FallbackReason::None:
        return QStringLiteral("on disk");
    case FallbackReason::Damaged:
        return QStringLiteral("the store file is damaged");
    case FallbackReason::NewerSchema:
        return QStringLiteral("the store file was made by a newer version");
    case FallbackReason::Unreadable:
        return QStringLiteral("the store file cannot be opened");
    case FallbackReason::FolderMissing:
        return QStringLiteral("the store folder is missing and cannot be created");
    case FallbackReason::NotOwned:
        return QStringLiteral("the store folder or file belongs to another user");
    }
    return {};
}

} // namespace kelo::store
