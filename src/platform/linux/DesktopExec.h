#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kelo::platform {

// Splits a desktop entry's Exec value (after the general escapes are undone)
// into an argument vector: blanks separate arguments, double quotes group them
// (with \" \` \$ \\ escaped inside), "%%" is a percent sign and every other field
// code (%f %F %u %U %i %c %k ...) is dropped, a whole argument when it was only
// a field code. None when the quoting is broken or nothing is left to run.
std::optional<QStringList> parseExec(const QString& exec);

} // namespace kelo::platform
