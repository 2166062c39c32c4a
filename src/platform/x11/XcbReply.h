#pragma once

#include <xcb/xcb.h>

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace kelo::platform::x11 {

// xcb hands replies, events and errors over in memory the caller frees.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// An xcb reply, event or error owned by the caller.
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

namespace detail {
// What an xcb reply function answers and which cookie it takes.
template <class F> struct ReplyFunction;
template <class R, class C>
struct ReplyFunction<R* (*)(xcb_connection_t*, C, xcb_generic_error_t**)> {
    using ReplyType = R;
    using CookieType = C;
};
} // namespace detail

// A request already sent, whose reply is read on first use. Holding the cookie
// rather than the reply lets a batch go out whole before the first reply is waited
// for: construct every request, then read them, for one round trip in all. A reply
// never read is discarded when its holder goes, so none piles up in xcb's queue;
// an error is kept for error() rather than reaching any event handler.
template <auto ReceiveFn> class PendingReply {
    using Function = detail::ReplyFunction<decltype(ReceiveFn)>;

public:
    using ReplyType = typename Function::ReplyType;
    using CookieType = typename Function::CookieType;

    // Nothing sent: reads as a failed request.
    PendingReply() = default;
    PendingReply(xcb_connection_t* c, CookieType cookie) : conn_(c), cookie_(cookie), sent_(true) {}
    PendingReply(PendingReply&& other) noexcept { *this = std::move(other); }
    PendingReply& operator=(PendingReply&& other) noexcept {
        if (this != &other) {
            discard();
            conn_ = other.conn_;
            cookie_ = other.cookie_;
            sent_ = std::exchange(other.sent_, false);
            reply_ = std::move(other.reply_);
            error_ = std::move(other.error_);
        }
        return *this;
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() { discard(); }

    // The reply (waiting for it the first time); null when the request failed
    // or the connection is gone.
    const ReplyType* get() const {
        fetch();
        return reply_.get();
    }
    const ReplyType* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The server's error for this request, if it answered with one.
    const xcb_generic_error_t* error() const {
        fetch();
        return error_.get();
    }
    // The reply handed over to the caller.
    Reply<ReplyType> take() {
        fetch();
        return std::move(reply_);
    }
    // The request's sequence number (0 when nothing was sent).
    unsigned int sequence() const { return cookie_.sequence; }

private:
    void fetch() const {
        if (!sent_)
            return;
        sent_ = false;
        xcb_generic_error_t* error = nullptr;
        reply_.reset(ReceiveFn(conn_, cookie_, &error));
        error_.reset(error);
    }
    void discard() {
        if (sent_)
            xcb_discard_reply(conn_, cookie_.sequence);
        sent_ = false;
    }

    xcb_connection_t* conn_ = nullptr;
    CookieType cookie_{};
    mutable bool sent_ = false; // sent, and its reply not yet read
    mutable Reply<ReplyType> reply_;
    mutable Reply<xcb_generic_error_t> error_;
};

// The same, sending the request as it is constructed:
//   GetGeometry geometry(c, window);  ...  if (geometry) use(geometry->width);
template <auto SendFn, auto ReceiveFn> class Request : public PendingReply<ReceiveFn> {
public:
    Request() = default;
    template <class... Args>
    explicit Request(xcb_connection_t* c, Args&&... args)
        : PendingReply<ReceiveFn>(c, SendFn(c, std::forward<Args>(args)...)) {}
};

// The core requests the adapters make.
using GetGeometry = Request<xcb_get_geometry, xcb_get_geometry_reply>;
using GetWindowAttributes = Request<xcb_get_window_attributes, xcb_get_window_attributes_reply>;
using TranslateCoordinates = Request<xcb_translate_coordinates, xcb_translate_coordinates_reply>;
using QueryTree = Request<xcb_query_tree, xcb_query_tree_reply>;
using QueryPointer = Request<xcb_query_pointer, xcb_query_pointer_reply>;
using QueryKeymap = Request<xcb_query_keymap, xcb_query_keymap_reply>;
using GetInputFocus = Request<xcb_get_input_focus, xcb_get_input_focus_reply>;
using GetModifierMapping = Request<xcb_get_modifier_mapping, xcb_get_modifier_mapping_reply>;
using GetPointerMapping = Request<xcb_get_pointer_mapping, xcb_get_pointer_mapping_reply>;
using GetSelectionOwner = Request<xcb_get_selection_owner, xcb_get_selection_owner_reply>;
using GetAtomName = Request<xcb_get_atom_name, xcb_get_atom_name_reply>;
using InternAtom = Request<xcb_intern_atom, xcb_intern_atom_reply>;
using GrabKeyboard = Request<xcb_grab_keyboard, xcb_grab_keyboard_reply>;
using GrabPointer = Request<xcb_grab_pointer, xcb_grab_pointer_reply>;
using GetImage = Request<xcb_get_image, xcb_get_image_reply>;

// A request of no reply, sent checked; whether it succeeded is read on first use
// (a round trip then, unless a later reply already came).
class CheckedRequest {
public:
    CheckedRequest() = default;
    CheckedRequest(xcb_connection_t* c, xcb_void_cookie_t cookie)
        : conn_(c), cookie_(cookie), sent_(true) {}
    CheckedRequest(CheckedRequest&& other) noexcept { *this = std::move(other); }
    CheckedRequest& operator=(CheckedRequest&& other) noexcept;
    CheckedRequest(const CheckedRequest&) = delete;
    CheckedRequest& operator=(const CheckedRequest&) = delete;
    ~CheckedRequest();

    // The server's error for the request, if it answered with one.
    const xcb_generic_error_t* error() const;
    bool succeeded() const { return conn_ && !error(); }
    // The server refused it with BadAccess: for a grab, another client holds the
    // same one on the same window.
    bool refusedAccess() const;

private:
    xcb_connection_t* conn_ = nullptr;
    xcb_void_cookie_t cookie_{};
    mutable bool sent_ = false;
    mutable Reply<xcb_generic_error_t> error_;
};

// Interns every name in one round trip (all requests sent before the first reply
// is read). An atom the server could not intern is XCB_NONE.
std::vector<xcb_atom_t> internAtoms(xcb_connection_t* c, const std::vector<QByteArray>& names);

// Waits until the server has handled every request sent before (one round trip).
void sync(xcb_connection_t* c);

} // namespace kelo::platform::x11
