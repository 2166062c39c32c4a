#pragma once

#include "platform/Clipboard.h"
#include "platform/x11/XcbConnection.h"

#include <chrono>

namespace kelo::platform::x11 {

// The CLIPBOARD selection. Changes are counted from QClipboard's dataChanged
// (XFixes for other clients' copies, synchronous for Kelo's own writes), and Qt
// serves what Kelo writes. Other owners are read on Kelo's private connection
// instead of through QClipboard: Qt waits up to five seconds for a slow owner and
// pulls any size into memory, while here every reply has a deadline and an
// owner's announced size is checked before a byte is transferred.
class X11Clipboard final : public Clipboard {
    Q_OBJECT
public:
    explicit X11Clipboard(XcbConnection& conn);
    ~X11Clipboard() override;

    quint64 changeCount() const override { return count_; }
    std::optional<QStringList> types() override;
    ClipboardRead read(const QString& type, qint64 maxBytes) override;
    ClipboardRead readText(qint64 maxBytes) override;
    bool write(const ClipboardPayload& payload) override;

    // How long one reply of the owner may take, and a whole incremental transfer.
    static constexpr std::chrono::milliseconds kReplyTimeout{500};
    static constexpr std::chrono::milliseconds kTransferTimeout{3000};

private:
    bool ownedByUs() const;
    ClipboardRead convert(xcb_atom_t target, qint64 maxBytes);
    ClipboardRead readIncremental(qint64 announced, qint64 maxBytes);

    XcbConnection& conn_;
    xcb_window_t requestor_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, incr_ = 0, property_ = 0;
    quint64 count_ = 0;
};

} // namespace kelo::platform::x11
