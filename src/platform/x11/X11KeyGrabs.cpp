#include "platform/x11/X11KeyGrabs.h"

#include "platform/x11/ClientReader.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/X11Properties.h"

#include <array>

namespace kelo::platform::x11 {

namespace {
constexpr std::uint8_t kBadAccess = 10;
constexpr int kMaxTreeDepth = 16;
constexpr int kFramesToTry = 8;
} // namespace

X11KeyGrabs::X11KeyGrabs(XcbConnection& conn, QObject* parent) : KeyGrabs(parent), conn_(conn) {
    // Only the keymap: which key sits where and which ModN is Alt, Super, Num Lock.
    keyboardReady_ = keyboard_.attach(conn_.raw(), false);
    if (!keyboardReady_)
        qCWarning(lcX11) << "the X server's keyboard extension is unusable; "
                            "key combinations other programs hold cannot be told";
    // The window manager publishes (and a new one replaces) its check window here.
    conn_.selectEvents(conn_.root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    conn_.addListener([this](const xcb_generic_event_t& ev) { onEvent(ev); });
}

void X11KeyGrabs::onEvent(const xcb_generic_event_t& ev) {
    std::uint8_t type = ev.response_type & 0x7f;
    if (keyboardReady_ && keyboard_.eventBase() != 0 && type == keyboard_.eventBase()) {
        if (keyboard_.handleEvent(&ev))
            emit changed();
    } else if (type == XCB_MAPPING_NOTIFY) {
        auto& m = reinterpret_cast<const xcb_mapping_notify_event_t&>(ev);
        if (keyboardReady_ && m.request != XCB_MAPPING_POINTER && keyboard_.reload())
            emit changed();
    } else if (type == XCB_PROPERTY_NOTIFY) {
        auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
        if (p.window != conn_.root())
            return;
        if (p.atom == conn_.atom(Atom::NET_SUPPORTING_WM_CHECK))
            emit changed();
        // The keys a window manager takes on its frames show only once it frames a
        // window: the first window after a probe that found none is worth a look.
        else if (p.atom == conn_.atom(Atom::NET_CLIENT_LIST) && !probedAFrame_ && managedFrame())
            emit changed();
    }
}

std::optional<xcb_window_t> X11KeyGrabs::managedFrame() {
    auto clients = ClientReader(conn_).windowListProperty(Atom::NET_CLIENT_LIST);
    if (!clients)
        return std::nullopt;
    xcb_connection_t* c = conn_.raw();
    // Newest first, and only a few: a dock or a desktop window may be left
    // unframed where an app's window is framed.
    int tried = 0;
    for (auto it = clients->rbegin(); it != clients->rend() && tried < kFramesToTry;
         ++it, ++tried) {
        xcb_window_t w = *it;
        bool reachedRoot = false;
        for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
            if (!tree || tree->parent == XCB_NONE)
                break;
            if (tree->parent == conn_.root()) {
                reachedRoot = true;
                break;
            }
            w = tree->parent;
        }
        // A client straight under the root has no frame of the window manager's
        // to look at: a grab on it would be the app's own.
        if (reachedRoot && w != *it)
            return w;
    }
    return std::nullopt;
}

std::vector<bool> X11KeyGrabs::heldAmong(const std::vector<KeyChord>& chords) {
    std::vector<bool> held(chords.size(), false);
    if (!keyboardReady_ || conn_.hasError())
        return held;
    xcb_connection_t* c = conn_.raw();
    const std::uint16_t numLock = keyboard_.numLockMask();
    // A grab is for one exact modifier state, so holders grab every lock combination
    // too; any of them taken means the combination is not free.
    const std::array<std::uint16_t, 4> locks{0, XCB_MOD_MASK_LOCK, numLock,
                                             std::uint16_t(XCB_MOD_MASK_LOCK | numLock)};
    const std::size_t variants = numLock ? 4 : 2;

    struct Probe {
        std::size_t chord;
        xcb_void_cookie_t cookie;
    };
    // Global keys are taken on the root; window keys (icewm's Alt+Space for its
    // window menu) on every frame the window manager draws, so one frame tells.
    std::vector<xcb_window_t> targets{conn_.root()};
    const auto frame = managedFrame();
    probedAFrame_ = frame.has_value();
    if (frame)
        targets.push_back(*frame);

    std::vector<Probe> probes;
    xcb_grab_server(c);
    for (std::size_t i = 0; i < chords.size(); ++i) {
        const KeyChord& k = chords[i];
        std::uint32_t keycode = keyboard_.keycodeOf(k.keyCode);
        if (keycode == 0)
            continue; // no such key on this keyboard: nobody can press it
        std::uint16_t mods = 0;
        bool typeable = true;
        auto add = [&](bool want, std::uint16_t mask) {
            if (!want)
                return;
            if (mask == 0)
                typeable = false;
            mods |= mask;
        };
        add(k.modifiers.control, XCB_MOD_MASK_CONTROL);
        add(k.modifiers.shift, XCB_MOD_MASK_SHIFT);
        add(k.modifiers.option, keyboard_.altMask());
        add(k.modifiers.command, keyboard_.superMask());
        if (!typeable)
            continue;
        for (xcb_window_t target : targets)
            for (std::size_t v = 0; v < variants; ++v) {
                std::uint16_t state = mods | locks[v];
                probes.push_back(
                    {i, xcb_grab_key_checked(c, 0, target, state, xcb_keycode_t(keycode),
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
                // Releases only a grab of our own; another client's stays as it is.
                xcb_ungrab_key(c, xcb_keycode_t(keycode), target, state);
            }
    }
    xcb_ungrab_server(c);
    xcb_flush(c);
    for (const Probe& p : probes) {
        if (xcb_generic_error_t* error = xcb_request_check(c, p.cookie)) {
            if (error->error_code == kBadAccess)
                held[p.chord] = true;
            std::free(error);
        }
    }
    return held;
}

QString X11KeyGrabs::windowManagerName() {
    auto check = windowManagerCheckWindow(conn_);
    if (!check)
        return {};
    xcb_connection_t* c = conn_.raw();
    xcb_window_t w = *check;
    auto name = readProperty(c, requestProperty(c, w, conn_.atom(Atom::NET_WM_NAME),
                                                conn_.atom(Atom::UTF8_STRING), 256));
    if (name && !name->bytes.isEmpty())
        return decodeText(name->bytes, true).trimmed();
    auto legacy = readProperty(c, requestProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 256));
    if (legacy && !legacy->bytes.isEmpty())
        return decodeText(legacy->bytes, false).trimmed();
    return {};
}

} // namespace kelo::platform::x11
