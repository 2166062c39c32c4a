#pragma once

#include "store/StoreClock.h"
#include "store/StoreContext.h"
#include "store/StoreState.h"

#include <QObject>
#include <QString>

#include <memory>

namespace kelo::store {

// Owns the program's one store and its one main-thread context. The store file is
// "Kelo.store" in the folder Kelo under $XDG_DATA_HOME (else ~/.local/share). When
// the file cannot be used the program runs on an empty store in memory, says so
// through location() and fallbackReason(), and leaves the file exactly as it was;
// the file is never deleted. The program ends only if even the memory store fails.
class Persistence final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool onDisk READ isOnDisk CONSTANT)
    Q_PROPERTY(QString statusText READ statusText CONSTANT)
public:
    static inline const QString kFolderName = QStringLiteral("Kelo");
    static inline const QString kFileName = QStringLiteral("Kelo.store");

    struct Options {
        // Where the store file lives; empty means defaultFolder().
        QString folder;
        // The clock for dates; empty means the current platform's scheduler.
        WallClock clock;
    };

    explicit Persistence(Options options, QObject* parent = nullptr);
    ~Persistence() override;

    // The instance created on first use with the default folder; kept until exit.
    // It is checkpointed when the application quits, since it is never closed.
    static Persistence& shared();
    static QString defaultFolder();

    StoreContext& context() { return *context_; }

    StoreLocation location() const { return location_; }
    bool isOnDisk() const { return location_ == StoreLocation::OnDisk; }
    FallbackReason fallbackReason() const { return reason_; }
    // SQLite's or the system's own words for the failure; empty on disk.
    QString fallbackDetail() const { return detail_; }
    // "on disk", or why the store is in memory, for the user.
    QString statusText() const;
    QString storePath() const { return path_; }

    // Leaves every saved change in the store file itself (StoreContext::checkpoint);
    // true at once for a store in memory.
    bool checkpoint();

signals:
    void saveFailed(const QString& reason);

private:
    QString path_;
    StoreLocation location_ = StoreLocation::OnDisk;
    FallbackReason reason_ = FallbackReason::None;
    QString detail_;
    std::unique_ptr<StoreContext> context_;
};

} // namespace kelo::store
