#pragma once

#include <QString>

namespace kelo::store {

// Where the store lives for this run; decided once at start.
enum class StoreLocation { OnDisk, InMemory };

// Why the store file was not used. The file is left exactly as it was in each case.
enum class FallbackReason {
    None,
    // Not a store of this program, or damaged inside.
    Damaged,
    // Written by a newer schema version; never written to by this one.
    NewerSchema,
    // Exists but cannot be opened for reading and writing (permissions, in use,
    // not a regular file).
    Unreadable,
    // The folder is missing and cannot be created (for example a file has its name).
    FolderMissing,
    // The folder or one of the store's files belongs to another user, who could
    // read what the store keeps; nothing of it is changed.
    NotOwned,
};

QString describe(FallbackReason reason);

} // namespace kelo::store
