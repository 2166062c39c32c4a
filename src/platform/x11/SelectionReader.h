#pragma once

#include "platform/Clipboard.h"
#include "platform/x11/SelectionText.h"
#include "platform/x11/TransferProperties.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace kelo::platform::x11 {

// Reads the CLIPBOARD selection on an X connection of its own, for the one thread
// that owns it. XFixes reports every change of owner; one read takes the owner's
// type list and content at the owner's own timestamp (the time it took the
// clipboard), so a client that took over since refuses the request, and any change
// of owner seen before an answer drops the read: the types and the content of one
// read always come from one copy. Every transfer has a property of its own, and
// the chunks of a transfer given up on are deleted unread as they come.
class SelectionReader {
public:
    // `display` empty: $DISPLAY. A readable `wakeFd` interrupts a wait, which then
    // ends when `stopping` is set.
    SelectionReader(const QByteArray& display, int wakeFd, const std::atomic<bool>& stopping);
    ~SelectionReader();
    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    bool usable() const { return usable_; }
    int fileDescriptor() const;
    // Handles what arrived while no read runs: owner changes, late answers, the
    // chunks of abandoned transfers.
    void handleEvents();
    // Whether an owner may still send what a read gave up on (a late answer, the
    // chunks of an abandoned transfer), which handleEvents() takes as it comes.
    bool awaitsOwners() const { return properties_.anyGivenUp(); }
    // Runs `work` on the copy of the clipboard's current owner. False when another
    // client took the clipboard before an answer that `work` used.
    bool read(const Clipboard::ReadWork& work);

    // How long one answer of the owner may take, and a whole incremental transfer.
    // Waiting costs only this thread (a new owner ends the wait at once), so an
    // owner on a busy machine gets two seconds to answer rather than losing its copy.
    static constexpr std::chrono::milliseconds kReplyTimeout{2000};
    static constexpr std::chrono::milliseconds kTransferTimeout{3000};
    // A longer type list than this is not read.
    static constexpr qint64 kMaxTargetsBytes = 64 * 1024;
    // What the first read of an answer takes at most, before its size is known.
    static constexpr qint64 kFirstReadBytes = 64 * 1024;

private:
    class Session;
    friend class Session;
    using Clock = std::chrono::steady_clock;
    enum class Wait { Matched, TimedOut, OwnerChanged, Stopped };
    using Match = std::function<bool(const xcb_generic_event_t&)>;

    // Reads events until `match` takes one, the deadline passes, or the owner
    // changes from what it was when `changes` owner changes had been seen.
    Wait waitFor(const Match& match, Clock::time_point deadline, std::uint64_t changes);
    void handle(const xcb_generic_event_t& ev);
    void handleLateAnswer(xcb_atom_t property);
    void handleChunk(xcb_atom_t property);
    // Deletes the property and drains the incremental transfer it belongs to.
    void abandonTransfer(xcb_atom_t property);
    xcb_atom_t intern(const QByteArray& name, bool onlyIfExists);
    std::optional<QStringList> atomNames(const QByteArray& atoms);
    QString atomName(xcb_atom_t atom);

    xcb_connection_t* c_ = nullptr;
    int wakeFd_ = -1;
    const std::atomic<bool>& stopping_;
    bool usable_ = false;
    xcb_window_t requestor_ = 0;
    std::uint8_t fixesEvent_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, incr_ = 0;
    TransferProperties properties_;
    // The owner the last XFixes notice named, the time it took the clipboard,
    // and how many changes of owner were seen in all.
    xcb_window_t noticedOwner_ = XCB_NONE;
    xcb_timestamp_t noticedTime_ = XCB_CURRENT_TIME;
    std::uint64_t ownerChanges_ = 0;
    // Atom names never change while the server runs.
    std::unordered_map<xcb_atom_t, QString> names_;
    std::unordered_map<QString, xcb_atom_t> atoms_;
    XlibCompoundText compoundText_;
};

} // namespace kelo::platform::x11
