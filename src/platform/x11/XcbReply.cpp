/*
 * Holds the out-of-line parts of CheckedRequest, which keeps a checked request's cookie until
 * error() first asks xcb_request_check. It also holds two helpers built on the header's reply
 * templates: batched atom interning and a one-round-trip sync.
 */
#include "platform/x11/XcbReply.h"

namespace kelo::platform::x11 {

CheckedRequest& CheckedRequest::operator=(CheckedRequest&& other) noexcept {
    if (this != &other) {
        // Drops this object's own unread check before taking the other's, so xcb does not keep its
        // answer queued.
        if (sent_)
            xcb_discard_reply(conn_, cookie_.sequence);
        conn_ = other.conn_;
        cookie_ = other.cookie_;
        // Clearing the source's flag stops its destructor from discarding the moved cookie.
        sent_ = std::exchange(other.sent_, false);
        error_ = std::move(other.error_);
    }
    return *this;
}

CheckedRequest::~CheckedRequest() {
    if (sent_)
        xcb_discard_reply(conn_, cookie_.sequence);
}

const xcb_generic_error_t* CheckedRequest::error() const {
    if (sent_) {
        // Cleared before the check, so later calls return the stored error without asking again.
        sent_ = false;
        error_.reset(xcb_request_check(conn_, cookie_));
    }
    return error_.get();
}

bool CheckedRequest::refusedAccess() const {
    constexpr std::uint8_t badAccess = 10;
    const xcb_generic_error_t* e = error();
    return e && e->error_code == badAccess;
}

std::vector<xcb_atom_t> internAtoms(xcb_connection_t* c, const std::vector<QByteArray>& names) {
    std::vector<InternAtom> requests;
    requests.reserve(names.size());
    for (const QByteArray& name : names)
        requests.emplace_back(c, 0, name.size(), name.constData());
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (const InternAtom& r : requests)
        atoms.push_back(r ? r->atom : xcb_atom_t(XCB_NONE));
    return atoms;
}

void sync(xcb_connection_t* c) {
    // The GetInputFocus reply arrives only after the server has handled every earlier request.
    GetInputFocus(c).get();
}

} // namespace kelo::platform::x11
