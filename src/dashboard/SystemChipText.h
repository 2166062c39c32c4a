#pragma once

#include "platform/HostInfo.h"

#include <QString>

#include <functional>

namespace kelo::dashboard {

// How wide a text is drawn, in the chip's font.
using TextWidth = std::function<double(const QString&)>;

// The system chip's whole text: PRETTY_NAME, else "NAME VERSION_ID", else NAME.
QString systemText(const platform::OsRelease& os);

// The longest of these that fits `width`: the whole text; "NAME VERSION_ID";
// the name cut short with an ellipsis before the version ("Debian GNU/L… 12");
// the version alone. The version is what the chip is for, so it is never the
// part that is cut. Without a version the whole text is cut at its end.
QString fitSystemText(const platform::OsRelease& os, double width, const TextWidth& measure);

} // namespace kelo::dashboard
