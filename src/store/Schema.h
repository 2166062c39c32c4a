#pragma once

struct sqlite3;

namespace kelo::store {

// Schema 1.0.0, recorded in the file as major * 1,000,000 + minor * 1,000 + patch.
constexpr int kSchemaMajor = 1;
constexpr int kSchemaMinor = 0;
constexpr int kSchemaPatch = 0;
constexpr int kSchemaVersion = kSchemaMajor * 1'000'000 + kSchemaMinor * 1'000 + kSchemaPatch;
// Marks the file as this program's ("KELO"), so a foreign SQLite file is told apart
// from an empty one.
constexpr int kApplicationId = 0x4B454C4F;

// Creates the tables and records the version; runs inside the caller's transaction.
bool createSchema(sqlite3* db);
// Every table and column the program reads is present.
bool hasExpectedTables(sqlite3* db);

} // namespace kelo::store
