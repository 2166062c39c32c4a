#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace kelo::platform::x11 {

// One Kelo per display: a claim on the X server itself, the way compositors and tray
// hosts claim a screen. The running instance owns the selection _KELO_S<screen>
// through a connection of its own; the server drops the claim when that connection
// closes, however the process ends, so a killed Kelo never blocks the next start. No
// file is involved, so nothing in a shared folder can be planted to redirect or block
// it, and every start on the display sees the claim, whatever its environment.
class X11DisplayClaim {
public:
    enum class Outcome { Claimed, HeldByAnother, NoDisplay };

    // Claims the display (empty: $DISPLAY). Check-and-take runs under a server grab,
    // so two simultaneous starts cannot both win.
    static std::unique_ptr<X11DisplayClaim> claim(const QByteArray& display, Outcome* outcome,
                                                  std::optional<qint64>* holderPid = nullptr);
    ~X11DisplayClaim();
    X11DisplayClaim(const X11DisplayClaim&) = delete;
    X11DisplayClaim& operator=(const X11DisplayClaim&) = delete;

    // The selection's name on this screen.
    static QByteArray selectionName(int screen);

private:
    struct Impl;
    explicit X11DisplayClaim(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace kelo::platform::x11
