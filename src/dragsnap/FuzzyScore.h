#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kelo::dragsnap {

// How well `query` matches `text` as an in-order, case-insensitive subsequence:
// consecutive matches and matches at word starts score higher, a late last match
// costs a little. None when some query character does not occur in order. The
// empty query matches everything with 0.
std::optional<std::int64_t> fuzzyScore(const QString& query, const QString& text);

} // namespace kelo::dragsnap
