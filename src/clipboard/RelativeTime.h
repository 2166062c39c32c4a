#pragma once

#include <QDateTime>
#include <QString>

namespace kelo::clipboard {

// "now", "5 minutes ago", "yesterday", "last week", "3 months ago": how long ago
// `then` was, in named words and whole units.
QString relativeTime(const QDateTime& then, const QDateTime& now);

} // namespace kelo::clipboard
