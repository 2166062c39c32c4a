#pragma once

#include "platform/Autostart.h"

#include <QString>

#include <optional>

namespace kelo::platform {

// Launch at login through the XDG autostart folder: the desktop entry
// $XDG_CONFIG_HOME/autostart/kelo.desktop, which session managers start at login.
// On while that file exists and does not say Hidden=true.
class XdgAutostart final : public Autostart {
public:
    // `entryPath` and `program` override the default file and the binary it starts
    // (tests); empty: the defaults.
    explicit XdgAutostart(QString entryPath = {}, QString program = {});

    bool isEnabled() override;
    bool setEnabled(bool enabled) override;

    QString entryPath() const { return entryPath_; }

    static QString defaultEntryPath();
    // The binary the entry starts: the installed kelo when there is one, else the
    // running binary.
    static QString defaultProgram();
    // The entry's Exec value for `program`: the path quoted as one argument, so
    // spaces, quotes, dollars and percent signs in it reach the session manager
    // intact. None for a path that is not absolute or holds a control character.
    static std::optional<QString> execLine(const QString& program);
    // The whole entry.
    static std::optional<QByteArray> entryText(const QString& program);

private:
    QString entryPath_;
    QString program_;
};

} // namespace kelo::platform
