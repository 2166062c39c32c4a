#include "platform/x11/SelectionReader.h"

#include "platform/x11/SelectionText.h"
#include "platform/x11/XcbConnection.h"

#include <xcb/xfixes.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelo::platform::x11 {

namespace {

using Status = ClipboardRead::Status;

// What one conversion answered, with the format and the type the owner wrote it in.
struct Answer {
    ClipboardRead read;
    std::uint8_t format = 0;
    xcb_atom_t type = XCB_NONE;
};

Answer answer(Status status) {
    return {{status, {}}, 0, XCB_NONE};
}

// What a read answers when there is no X connection to read through.
class Unreadable final : public ClipboardSource {
public:
    std::optional<QStringList> types() override { return std::nullopt; }
    ClipboardRead read(const QString&, qint64) override { return {Status::Failed, {}}; }
    ClipboardRead readText(qint64) override { return {Status::Failed, {}}; }
};

constexpr std::size_t kMaxCachedNames = 4096;

} // namespace

// One read: the copy of one owner, at that owner's timestamp. After the first
// change of owner every call fails at once, so the work ends quickly.
class SelectionReader::Session final : public ClipboardSource {
public:
    Session(SelectionReader& r, xcb_window_t owner, xcb_timestamp_t time)
        : r_(r), owner_(owner), time_(time), changes_(r.ownerChanges_) {}

    bool superseded() const { return superseded_; }

    std::optional<QStringList> types() override {
        if (owner_ == XCB_NONE)
            return QStringList();
        Answer a = convert(r_.targets_, kMaxTargetsBytes);
        if (a.read.status == Status::Absent)
            return QStringList();
        // A type list is a list of atoms: anything else cannot be read.
        if (!a.read.ok() || a.format != 32)
            return std::nullopt;
        offered_ = r_.atomNames(a.read.bytes);
        return offered_;
    }

    ClipboardRead read(const QString& type, qint64 maxBytes) override {
        // A name the server has never seen is a type nobody offers.
        return convert(r_.intern(type.toUtf8(), true), maxBytes).read;
    }

    ClipboardRead readText(qint64 maxBytes) override {
        // The best text target the owner offers, read by the type it answers in.
        for (const QString& target : textTargetsToAsk(offered_)) {
            Answer a = convert(r_.intern(target.toLatin1(), true), maxBytes);
            if (a.read.status == Status::Absent)
                continue;
            if (!a.read.ok())
                return a.read;
            const QString sent = a.type != XCB_NONE ? r_.atomName(a.type) : QString();
            const auto text =
                decodeSelectionText(a.read.bytes, sent, target, [this](const QByteArray& compound) {
                    return r_.compoundText_.decode(compound);
                });
            if (!text) {
                qCDebug(lcX11).noquote() << "clipboard text asked as" << target << "and sent as"
                                         << sent << "could not be decoded";
                return {Status::Failed, {}};
            }
            return {Status::Ok, text->toUtf8()};
        }
        return {Status::Absent, {}};
    }

private:
    Answer convert(xcb_atom_t target, qint64 maxBytes) {
        // A new owner noticed already is never asked for what the old one offered.
        r_.handleEvents();
        if (!superseded_ && r_.ownerChanges_ != changes_) {
            qCDebug(lcX11) << "clipboard read dropped: the owner changed";
            superseded_ = true;
        }
        if (superseded_)
            return answer(Status::Failed);
        if (owner_ == XCB_NONE || target == XCB_NONE)
            return answer(Status::Absent);
        xcb_connection_t* c = r_.c_;
        const auto acquired = r_.properties_.acquire();
        const xcb_atom_t property = acquired.property;
        if (!property)
            return answer(Status::Failed);
        if (acquired.stale)
            xcb_delete_property(c, r_.requestor_, property);
        xcb_convert_selection(c, r_.requestor_, r_.clipboard_, target, property, time_);
        xcb_atom_t answered = XCB_NONE;
        const Wait waited = r_.waitFor(
            [&](const xcb_generic_event_t& ev) {
                if ((ev.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    return false;
                auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(ev);
                if (n.requestor != r_.requestor_ || n.selection != r_.clipboard_ ||
                    n.target != target || (n.property != property && n.property != XCB_NONE))
                    return false;
                answered = n.property;
                return true;
            },
            Clock::now() + kReplyTimeout, changes_);
        if (waited != Wait::Matched) {
            r_.properties_.awaitLateAnswer(property);
            return given(waited, "an answer");
        }
        if (answered == XCB_NONE) {
            r_.properties_.release(property);
            return answer(Status::Absent);
        }

        // The first read takes at most kFirstReadBytes, within every bound: a whole
        // answer of that size (most of them) costs this one round trip, and the
        // server deletes the property once it is read to its end. Anything longer is
        // only measured by it, and taken whole only within the bound.
        const auto firstLongs = std::uint32_t(std::min<qint64>(maxBytes, kFirstReadBytes) / 4 + 1);
        auto first = readProperty(takeProperty(c, r_.requestor_, property, firstLongs));
        if (!first) {
            r_.properties_.release(property); // answered, yet nothing was written
            return answer(Status::Failed);
        }
        if (first->type == r_.incr_) {
            // The announcement is a lower bound of the size. Read to its end, it
            // is deleted, which asks the owner for the first chunk.
            const auto announced = first->cardinals();
            return incremental(property, announced.empty() ? 0 : announced.front(), maxBytes,
                               first->bytesAfter > 0);
        }
        const qint64 size = first->totalBytes();
        if (size > maxBytes) {
            if (first->bytesAfter > 0)
                xcb_delete_property(c, r_.requestor_, property);
            r_.properties_.release(property);
            return answer(Status::TooLarge);
        }
        if (first->bytesAfter == 0) {
            r_.properties_.release(property); // read whole, so the server deleted it
            return {{Status::Ok, first->bytes}, first->format, first->type};
        }
        auto body =
            readProperty(takeProperty(c, r_.requestor_, property, std::uint32_t((size + 3) / 4)));
        if (!body || body->bytesAfter > 0 || body->totalBytes() > maxBytes) {
            // Rewritten since the size was read: never more than the bound.
            xcb_delete_property(c, r_.requestor_, property);
            r_.properties_.release(property);
            return answer(body ? Status::TooLarge : Status::Failed);
        }
        r_.properties_.release(property); // read whole, so the server deleted it
        return {{Status::Ok, body->bytes}, body->format, body->type};
    }

    // `announcementLeft`: the announcement was not read to its end, so it still
    // stands and has to be deleted to start the transfer.
    Answer incremental(xcb_atom_t property, qint64 announced, qint64 maxBytes,
                       bool announcementLeft) {
        xcb_connection_t* c = r_.c_;
        if (announced > maxBytes) {
            // Refused before the first chunk; drained, so the owner can finish and
            // serve others.
            r_.abandonTransfer(property);
            return answer(Status::TooLarge);
        }
        const auto deadline = Clock::now() + kTransferTimeout;
        QByteArray bytes;
        std::uint8_t format = 0;
        xcb_atom_t type = XCB_NONE;
        // Deleting the announcement asks for the first chunk; once it is gone, a
        // delete would take that chunk unread.
        if (announcementLeft)
            xcb_delete_property(c, r_.requestor_, property);
        for (;;) {
            const Wait waited = r_.waitFor(
                [&](const xcb_generic_event_t& ev) {
                    if ((ev.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                        return false;
                    auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
                    return p.window == r_.requestor_ && p.atom == property &&
                           p.state == XCB_PROPERTY_NEW_VALUE;
                },
                std::min(deadline, Clock::now() + kReplyTimeout), changes_);
            if (waited != Wait::Matched) {
                r_.abandonTransfer(property);
                return given(waited, "a chunk");
            }
            const qint64 room = maxBytes - bytes.size();
            auto chunk =
                readProperty(takeProperty(c, r_.requestor_, property, std::uint32_t(room / 4 + 1)));
            if (!chunk) {
                r_.abandonTransfer(property);
                return answer(Status::Failed);
            }
            if (chunk->bytes.isEmpty() && chunk->bytesAfter == 0) {
                r_.properties_.release(property); // the empty last chunk, deleted
                return {{Status::Ok, bytes}, format, type};
            }
            if (chunk->totalBytes() > room) {
                r_.abandonTransfer(property);
                return answer(Status::TooLarge);
            }
            format = chunk->format;
            type = chunk->type;
            bytes.append(chunk->bytes);
        }
    }

    Answer given(Wait waited, const char* what) {
        if (waited == Wait::OwnerChanged)
            superseded_ = true;
        qCDebug(lcX11) << "clipboard read given up waiting for" << what << ":"
                       << (waited == Wait::OwnerChanged ? "the owner changed"
                           : waited == Wait::TimedOut   ? "no answer in time"
                                                        : "stopped");
        return answer(Status::Failed);
    }

    SelectionReader& r_;
    xcb_window_t owner_;
    xcb_timestamp_t time_;
    std::uint64_t changes_;
    bool superseded_ = false;
    // The owner's type list, once read.
    std::optional<QStringList> offered_;
};

SelectionReader::SelectionReader(const QByteArray& display, int wakeFd,
                                 const std::atomic<bool>& stopping)
    : wakeFd_(wakeFd), stopping_(stopping), properties_([this](int index) {
          return intern("_KELO_CLIPBOARD_" + QByteArray::number(index), false);
      }),
      compoundText_(display) {
    c_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(c_))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
    if (!screen || !fixes || !fixes->present)
        return;
    // XFixes answers nothing until the client has said which version it speaks.
    using XfixesQueryVersion = Request<xcb_xfixes_query_version, xcb_xfixes_query_version_reply>;
    if (!XfixesQueryVersion(c_, 5, 0))
        return;
    fixesEvent_ = fixes->first_event;
    const auto atoms = internAtoms(c_, {"CLIPBOARD", "TARGETS", "INCR"});
    clipboard_ = atoms[0];
    targets_ = atoms[1];
    incr_ = atoms[2];

    requestor_ = xcb_generate_id(c_);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, requestor_, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_xfixes_select_selection_input(c_, screen->root, clipboard_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c_);
    usable_ = clipboard_ && targets_ && incr_ && !xcb_connection_has_error(c_);
}

SelectionReader::~SelectionReader() {
    if (c_)
        xcb_disconnect(c_);
}

int SelectionReader::fileDescriptor() const {
    return xcb_get_file_descriptor(c_);
}

void SelectionReader::handleEvents() {
    if (!usable_)
        return;
    while (Reply<xcb_generic_event_t> ev{xcb_poll_for_event(c_)})
        handle(*ev);
    xcb_flush(c_);
}

bool SelectionReader::read(const Clipboard::ReadWork& work) {
    if (!usable_) {
        Unreadable nothing;
        work(nothing);
        return true;
    }
    // The owner now; every change of owner before it has arrived ahead of this
    // reply, so the last one seen names the time this owner took the clipboard.
    const GetSelectionOwner owner(c_, clipboard_);
    const xcb_window_t current = owner ? owner->owner : xcb_window_t(XCB_NONE);
    handleEvents(); // only now: the reply has pulled those changes in
    // An owner from before Kelo watched (none noticed) is asked at the current time.
    const xcb_timestamp_t time =
        current != XCB_NONE && current == noticedOwner_ ? noticedTime_ : XCB_CURRENT_TIME;
    Session session(*this, current, time);
    work(session);
    xcb_flush(c_);
    return !session.superseded();
}

SelectionReader::Wait SelectionReader::waitFor(const Match& match, Clock::time_point deadline,
                                               std::uint64_t changes) {
    xcb_flush(c_);
    for (;;) {
        while (Reply<xcb_generic_event_t> ev{xcb_poll_for_event(c_)}) {
            handle(*ev);
            if (ownerChanges_ != changes)
                return Wait::OwnerChanged;
            if (ev->response_type != 0 && match(*ev))
                return Wait::Matched;
        }
        if (xcb_connection_has_error(c_) || stopping_)
            return Wait::Stopped;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        ::poll(fds, wakeFd_ >= 0 ? 2 : 1, int(left.count()) + 1);
        if (wakeFd_ >= 0 && (fds[1].revents & POLLIN)) {
            std::uint64_t wakes = 0;
            [[maybe_unused]] auto n = ::read(wakeFd_, &wakes, sizeof wakes);
        }
    }
}

void SelectionReader::handle(const xcb_generic_event_t& ev) {
    const std::uint8_t type = ev.response_type & 0x7f;
    if (ev.response_type == 0)
        return; // the error of a request nobody waits for (an atom that went away)
    if (type == fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        auto& n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(ev);
        if (n.selection != clipboard_)
            return;
        noticedOwner_ = n.owner;
        noticedTime_ = n.selection_timestamp;
        ++ownerChanges_;
        return;
    }
    if (type == XCB_SELECTION_NOTIFY) {
        auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(ev);
        if (n.requestor == requestor_ && n.property != XCB_NONE &&
            properties_.state(n.property) == TransferProperties::State::AwaitingAnswer)
            handleLateAnswer(n.property);
        return;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
        if (p.window == requestor_ && p.state == XCB_PROPERTY_NEW_VALUE &&
            properties_.state(p.atom) == TransferProperties::State::Draining)
            handleChunk(p.atom);
    }
}

void SelectionReader::handleLateAnswer(xcb_atom_t property) {
    // Only its type is read: an incremental transfer is drained, anything else
    // deleted unread.
    auto head =
        readProperty(requestProperty(c_, requestor_, property, XCB_GET_PROPERTY_TYPE_ANY, 0));
    if (head && head->type == incr_) {
        abandonTransfer(property);
        return;
    }
    xcb_delete_property(c_, requestor_, property);
    properties_.release(property);
}

void SelectionReader::handleChunk(xcb_atom_t property) {
    // Read with no length: the server deletes the property only when it is empty,
    // which is the transfer's last chunk.
    auto chunk = readProperty(takeProperty(c_, requestor_, property, 0));
    if (!chunk)
        return; // deleted already
    if (chunk->bytesAfter == 0) {
        properties_.release(property);
        return;
    }
    xcb_delete_property(c_, requestor_, property);
    xcb_flush(c_);
}

void SelectionReader::abandonTransfer(xcb_atom_t property) {
    xcb_delete_property(c_, requestor_, property);
    xcb_flush(c_);
    properties_.drain(property);
}

xcb_atom_t SelectionReader::intern(const QByteArray& name, bool onlyIfExists) {
    const QString key = QString::fromUtf8(name);
    if (auto it = atoms_.find(key); it != atoms_.end())
        return it->second;
    const InternAtom r(c_, onlyIfExists, name.size(), name.constData());
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_NONE);
    if (atom != XCB_NONE) {
        if (atoms_.size() >= kMaxCachedNames)
            atoms_.clear();
        atoms_.emplace(key, atom);
    }
    return atom;
}

QString SelectionReader::atomName(xcb_atom_t atom) {
    const auto names = atomNames(QByteArray(reinterpret_cast<const char*>(&atom), sizeof atom));
    return names && !names->isEmpty() ? names->front() : QString();
}

std::optional<QStringList> SelectionReader::atomNames(const QByteArray& list) {
    std::vector<xcb_atom_t> atoms(std::size_t(list.size()) / sizeof(xcb_atom_t));
    if (!atoms.empty())
        std::memcpy(atoms.data(), list.constData(), atoms.size() * sizeof(xcb_atom_t));
    if (names_.size() + atoms.size() > kMaxCachedNames)
        names_.clear();
    // Every name not known yet is asked for before the first answer is read.
    std::vector<std::pair<xcb_atom_t, GetAtomName>> asked;
    for (xcb_atom_t atom : atoms)
        if (atom != XCB_NONE && !names_.count(atom))
            asked.emplace_back(atom, GetAtomName(c_, atom));
    for (const auto& [atom, name] : asked)
        if (const xcb_get_atom_name_reply_t* r = name.get())
            names_[atom] =
                QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r));
    QStringList out;
    for (xcb_atom_t atom : atoms)
        if (auto it = names_.find(atom); it != names_.end())
            out.append(it->second);
    return out;
}

} // namespace kelo::platform::x11
