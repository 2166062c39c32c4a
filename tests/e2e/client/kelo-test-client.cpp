// A tiny X client for the end-to-end tests: one top-level window whose title, class,
// pid, geometry, size hints, type and frame extents are set from the command line, with
// no size increments so that frames come out exact. It prints its window id (decimal)
// on stdout once the window is mapped, and can log every KeyPress it receives.
//
//   kelo-test-client [--title T] [--class C] [--pid N|0] [--geometry WxH+X+Y]
//                    [--fixed-size] [--min-size WxH] [--gtk-extents l,r,t,b] [--log-keys FILE]
//                    [--type normal|dialog|dock|utility] [--strut l,r,t,b]
//                    [--color RRGGBB] [--clipboard TYPE=FILE]... [--ignore-requests]
//                    [--paste-log FILE]
//
// --ignore-requests makes it own the selection like a hung client: it never
// answers a request. --clipboard makes the client own the CLIPBOARD selection once its window is
// mapped and offer FILE's bytes as target TYPE (repeatable, one target each). --paste-log makes
// Control+key presses request the CLIPBOARD as UTF8_STRING and append "paste active=<0|1> text=<the
// text>" to FILE, active telling whether the window was _NET_ACTIVE_WINDOW when the key arrived.
//
// --pid 0 leaves _NET_WM_PID unset (like many old clients). The process exits when the
// window manager asks the window to close or the connection breaks.

#include <xcb/xcb.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// Settings for one run; each field keeps its default unless its flag is given, and a flag given
// twice keeps its last value, except --clipboard, which appends.
struct Options {
    std::string title = "Kelo Test Client";
    std::string wmClass = "KeloTestClient";
    // Three cases in main: -1 writes getpid(), 0 leaves _NET_WM_PID unset, and any other value is
    // written as given.
    long pid = -1; // -1: our own
    // x and y go to xcb_create_window and WM_SIZE_HINTS even without a position, but only
    // hasPosition sets the USPosition/PPosition flags.
    int width = 400, height = 300, x = 0, y = 0;
    bool hasPosition = false;
    bool fixedSize = false;
    // Ignored when fixedSize is set, since fixed size already writes equal min and max hints.
    int minWidth = 0, minHeight = 0; // 0: no minimum size hint
    bool hasGtkExtents = false;
    // Order is left, right, top, bottom, as parsed by parseFour; strut uses the same order.
    uint32_t gtkExtents[4] = {0, 0, 0, 0};
    bool hasStrut = false;
    uint32_t strut[4] = {0, 0, 0, 0};
    std::string logKeys;
    std::string type = "normal";
    uint32_t color = 0x3c78b4;
    // Index i here matches index i of the offered atom list in main, which is how a request finds
    // its bytes.
    std::vector<std::pair<std::string, std::string>> clipboard; // target name, bytes
    std::string pasteLog;
    bool ignoreRequests = false;
};

// Exits with status 2, apart from the status 1 main uses for display and log-file failures.
[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "kelo-test-client: %s\n", why);
    std::exit(2);
}

// Reads the whole file in binary; an unreadable path ends the process through usage.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        usage(("cannot read " + path).c_str());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Needs four comma-separated unsigned numbers; text after the fourth is ignored, and out is left
// untouched on failure.
bool parseFour(const char* s, uint32_t out[4]) {
    unsigned a, b, c, d;
    if (std::sscanf(s, "%u,%u,%u,%u", &a, &b, &c, &d) != 4)
        return false;
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
    return true;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument by advancing i, so the loop skips the value; a flag given
        // last with no value exits.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage(("missing value for " + a).c_str());
            return argv[++i];
        };
        if (a == "--title") {
            o.title = value();
        } else if (a == "--class") {
            o.wmClass = value();
        } else if (a == "--pid") {
            // Text that is not a number gives 0, which leaves _NET_WM_PID unset.
            o.pid = std::strtol(value(), nullptr, 10);
        } else if (a == "--geometry") {
            const char* g = value();
            int w, h, x, y;
            // sscanf stops at the first mismatch: "800x600" gives n=2 (size only), "800x600+10+20"
            // gives 4, and "800x600+10" gives 3 and is rejected. A negative offset such as "+-5"
            // reads as -5.
            int n = std::sscanf(g, "%dx%d+%d+%d", &w, &h, &x, &y);
            if (n != 2 && n != 4)
                usage("bad --geometry, want WxH or WxH+X+Y");
            if (w <= 0 || h <= 0)
                usage("bad --geometry size");
            o.width = w, o.height = h;
            if (n == 4)
                o.x = x, o.y = y, o.hasPosition = true;
        } else if (a == "--fixed-size") {
            o.fixedSize = true;
        } else if (a == "--min-size") {
            // The values are scanned straight into the fields; a failure exits, so partly written
            // fields never survive.
            if (std::sscanf(value(), "%dx%d", &o.minWidth, &o.minHeight) != 2 || o.minWidth <= 0 ||
                o.minHeight <= 0)
                usage("bad --min-size, want WxH");
        } else if (a == "--gtk-extents") {
            if (!parseFour(value(), o.gtkExtents))
                usage("bad --gtk-extents, want l,r,t,b");
            o.hasGtkExtents = true;
        } else if (a == "--strut") {
            if (!parseFour(value(), o.strut))
                usage("bad --strut, want l,r,t,b");
            o.hasStrut = true;
        } else if (a == "--log-keys") {
            o.logKeys = value();
        } else if (a == "--type") {
            // Checked in lower case here; main upper-cases it when it builds the atom name.
            o.type = value();
            if (o.type != "normal" && o.type != "dialog" && o.type != "dock" && o.type != "utility")
                usage("bad --type, want normal|dialog|dock|utility");
        } else if (a == "--clipboard") {
            std::string v = value();
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0)
                usage("bad --clipboard, want TYPE=FILE");
            // The file is read now, so a missing file stops the run before any connection is made.
            o.clipboard.emplace_back(v.substr(0, eq), readFile(v.substr(eq + 1)));
        } else if (a == "--ignore-requests") {
            o.ignoreRequests = true;
        } else if (a == "--paste-log") {
            o.pasteLog = value();
        } else if (a == "--color") {
            // Hex digits without a leading '#'; text strtoul cannot read gives 0, a black
            // background.
            o.color = uint32_t(std::strtoul(value(), nullptr, 16));
        } else {
            usage(("unknown option " + a).c_str());
        }
    }
    return o;
}

// Blocks for the server's reply; a failed reply yields XCB_ATOM_NONE instead of an error.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Always replaces the property, so setting it twice keeps only the last value.
void setProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                 uint8_t format, uint32_t count, const void* data) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, prop, type, format, count, data);
}

} // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);

    int screenNumber = 0;
    // A null display name makes xcb use $DISPLAY and report its default screen number.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "kelo-test-client: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps the roots iterator to the screen xcb_connect reported, whose root and visual are used
    // below.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    xcb_window_t w = xcb_generate_id(c);
    // Values must follow the bit order of the mask below: background pixel first, then the event
    // mask. STRUCTURE_NOTIFY delivers the MapNotify the loop waits for.
    uint32_t values[] = {o.color, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                      XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(o.x), int16_t(o.y),
                      uint16_t(o.width), uint16_t(o.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    setProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(o.title.size()),
                o.title.data());
    // The same title bytes go to _NET_WM_NAME with type UTF8_STRING, while WM_NAME uses STRING.
    setProperty(c, w, atom(c, "_NET_WM_NAME"), utf8, 8, uint32_t(o.title.size()), o.title.data());

    // WM_CLASS is "instance\0class\0"; the instance is the class in lower case.
    std::string instance = o.wmClass;
    for (char& ch : instance)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // For "KeloTestClient" this gives "kelotestclient\0KeloTestClient\0"; the count includes both
    // NULs.
    std::string wmClass = instance + '\0' + o.wmClass + '\0';
    setProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wmClass.size()),
                wmClass.data());

    uint32_t pid = o.pid < 0 ? uint32_t(getpid()) : uint32_t(o.pid);
    if (o.pid != 0)
        setProperty(c, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);

    // Passing one byte less than the zeroed buffer keeps a terminating NUL even if the name is
    // truncated, so strlen is bounded.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        setProperty(c, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                    uint32_t(std::strlen(host)), host);

    xcb_atom_t wmProtocols = atom(c, "WM_PROTOCOLS");
    xcb_atom_t wmDelete = atom(c, "WM_DELETE_WINDOW");
    // Listing WM_DELETE_WINDOW makes a close arrive as the ClientMessage handled in the loop,
    // which ends the process.
    setProperty(c, w, wmProtocols, XCB_ATOM_ATOM, 32, 1, &wmDelete);

    // WM_HINTS: flags = InputHint, input = true, so the window takes focus.
    uint32_t wmHints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    // Nine 32-bit fields; only flags and input are non-zero.
    setProperty(c, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wmHints);

    // WM_SIZE_HINTS: flags, x, y, w, h, min w/h, max w/h, inc w/h, min/max aspect,
    // base w/h, gravity. No increments; NorthWest gravity so the frame lands at x,y.
    enum {
        USPosition = 1,
        USSize = 2,
        PPosition = 4,
        PSize = 8,
        PMinSize = 16,
        PMaxSize = 32,
        PWinGravity = 512
    };
    // Eighteen 32-bit slots; slots for flags not set stay zero.
    uint32_t sizeHints[18] = {};
    // Size and gravity flags are always set; position flags only when --geometry had X and Y.
    sizeHints[0] = USSize | PSize | PWinGravity;
    if (o.hasPosition)
        sizeHints[0] |= USPosition | PPosition;
    sizeHints[1] = uint32_t(o.x), sizeHints[2] = uint32_t(o.y);
    sizeHints[3] = uint32_t(o.width), sizeHints[4] = uint32_t(o.height);
    if (o.fixedSize) {
        sizeHints[0] |= PMinSize | PMaxSize;
        // Fixed size writes min and max equal to the window's own size.
        sizeHints[5] = sizeHints[7] = uint32_t(o.width);
        sizeHints[6] = sizeHints[8] = uint32_t(o.height);
    } else if (o.minWidth > 0) {
        sizeHints[0] |= PMinSize;
        sizeHints[5] = uint32_t(o.minWidth);
        sizeHints[6] = uint32_t(o.minHeight);
    }
    sizeHints[17] = XCB_GRAVITY_NORTH_WEST;
    setProperty(c, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);

    // Only the suffix is upper-cased: "dialog" becomes "_NET_WM_WINDOW_TYPE_DIALOG".
    std::string typeName = "_NET_WM_WINDOW_TYPE_" + o.type;
    for (size_t i = std::strlen("_NET_WM_WINDOW_TYPE_"); i < typeName.size(); ++i)
        typeName[i] = char(std::toupper(static_cast<unsigned char>(typeName[i])));
    xcb_atom_t type = atom(c, typeName.c_str());
    setProperty(c, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);

    if (o.hasGtkExtents)
        setProperty(c, w, atom(c, "_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, o.gtkExtents);
    if (o.hasStrut) {
        // Each strut spans the window's own extent along its edge.
        uint32_t x0 = uint32_t(o.x), x1 = uint32_t(o.x + o.width - 1);
        uint32_t y0 = uint32_t(o.y), y1 = uint32_t(o.y + o.height - 1);
        // EWMH layout: left, right, top, bottom widths, then start and end y for the left and
        // right struts, then start and end x for the top and bottom ones.
        uint32_t partial[12] = {o.strut[0], o.strut[1], o.strut[2], o.strut[3], y0, y1,
                                y0,         y1,         x0,         x1,         x0, x1};
        setProperty(c, w, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, partial);
        // The plain four-value strut is also written, for readers of the older property.
        setProperty(c, w, atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, o.strut);
    }

    // Log files are opened in append mode before the window maps; a failure exits with status 1
    // before anything is shown.
    FILE* keyLog = nullptr;
    if (!o.logKeys.empty()) {
        keyLog = std::fopen(o.logKeys.c_str(), "a");
        if (!keyLog) {
            std::fprintf(stderr, "kelo-test-client: cannot open %s\n", o.logKeys.c_str());
            return 1;
        }
    }

    FILE* pasteLog = nullptr;
    if (!o.pasteLog.empty()) {
        pasteLog = std::fopen(o.pasteLog.c_str(), "a");
        if (!pasteLog) {
            std::fprintf(stderr, "kelo-test-client: cannot open %s\n", o.pasteLog.c_str());
            return 1;
        }
    }
    xcb_atom_t clipboardAtom = atom(c, "CLIPBOARD");
    xcb_atom_t targetsAtom = atom(c, "TARGETS");
    xcb_atom_t pasteProperty = atom(c, "KELO_TEST_PASTE");
    xcb_atom_t activeAtom = atom(c, "_NET_ACTIVE_WINDOW");
    // Interned in the same order as o.clipboard, so offered[i] names o.clipboard[i].
    std::vector<xcb_atom_t> offered;
    for (auto& [name, bytes] : o.clipboard)
        offered.push_back(atom(c, name.c_str()));
    // Set when a Control key is pressed and read when the SelectionNotify comes; a second press
    // before the reply overwrites it.
    bool pendingActive = false;

    xcb_map_window(c, w);
    xcb_flush(c);

    bool announced = false;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            // Ownership is taken only on the first MapNotify; with --ignore-requests it is taken
            // even with no targets to offer.
            if (!announced && (!offered.empty() || o.ignoreRequests)) {
                xcb_set_selection_owner(c, w, clipboardAtom, XCB_CURRENT_TIME);
                xcb_flush(c);
            }
            if (!announced) {
                // Printed after the ownership request has been flushed, and only once however
                // often the window is mapped again.
                std::printf("%u\n", w);
                std::fflush(stdout);
                announced = true;
            }
            break;
        case XCB_KEY_PRESS:
            if (keyLog) {
                auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
                std::fprintf(keyLog, "keypress keycode=%u state=%u\n", k->detail, k->state);
                std::fflush(keyLog);
            }
            // Any key with Control held triggers a paste, whichever key it is.
            if (pasteLog &&
                (reinterpret_cast<xcb_key_press_event_t*>(e)->state & XCB_MOD_MASK_CONTROL)) {
                // Reads the root's _NET_ACTIVE_WINDOW synchronously at the press; a 4-byte value
                // equal to w counts as active.
                auto cookie =
                    xcb_get_property(c, 0, screen->root, activeAtom, XCB_ATOM_WINDOW, 0, 1);
                xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
                pendingActive = r && xcb_get_property_value_length(r) == 4 &&
                                *static_cast<xcb_window_t*>(xcb_get_property_value(r)) == w;
                std::free(r);
                // Uses the key event's time rather than CurrentTime; the text lands in
                // KELO_TEST_PASTE on w.
                xcb_convert_selection(c, w, clipboardAtom, utf8, pasteProperty,
                                      reinterpret_cast<xcb_key_press_event_t*>(e)->time);
                xcb_flush(c);
            }
            break;
        case XCB_SELECTION_NOTIFY: {
            auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
            // Only notifications for this window are logged; a refused conversion (property None)
            // still writes a line, with empty text.
            if (pasteLog && n->requestor == w) {
                std::string text;
                if (n->property != XCB_ATOM_NONE) {
                    // Deletes the property while reading it, up to 1<<20 four-byte units, so each
                    // paste starts from an empty property.
                    auto cookie = xcb_get_property(c, 1, w, pasteProperty,
                                                   XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20);
                    xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
                    if (r)
                        text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                                    size_t(xcb_get_property_value_length(r)));
                    std::free(r);
                }
                // Written with %s, so the logged text ends at the first NUL byte.
                std::fprintf(pasteLog, "paste active=%d text=%s\n", pendingActive ? 1 : 0,
                             text.c_str());
                std::fflush(pasteLog);
            }
            break;
        }
        case XCB_SELECTION_REQUEST: {
            // A hung owner: no property is written and no SelectionNotify is sent, so the
            // requestor waits.
            if (o.ignoreRequests)
                break;
            auto* q = reinterpret_cast<xcb_selection_request_event_t*>(e);
            // A request with no property names the target as the property to use.
            xcb_atom_t property = q->property == XCB_ATOM_NONE ? q->target : q->property;
            bool served = false;
            if (q->target == targetsAtom) {
                // TARGETS lists the offered targets first and TARGETS itself last.
                std::vector<xcb_atom_t> list = offered;
                list.push_back(targetsAtom);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, q->requestor, property, XCB_ATOM_ATOM,
                                    32, uint32_t(list.size()), list.data());
                served = true;
            } else {
                // The property's type is the target and its format 8; if a name was offered twice,
                // both writes happen and the last one wins.
                for (size_t i = 0; i < offered.size(); ++i) {
                    if (offered[i] != q->target)
                        continue;
                    const std::string& bytes = o.clipboard[i].second;
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, q->requestor, property, q->target,
                                        8, uint32_t(bytes.size()), bytes.data());
                    served = true;
                }
            }
            // The reply is sent to the requestor window with an empty event mask, carrying the
            // request's own time; property None signals refusal.
            xcb_selection_notify_event_t reply = {};
            reply.response_type = XCB_SELECTION_NOTIFY;
            reply.time = q->time;
            reply.requestor = q->requestor;
            reply.selection = q->selection;
            reply.target = q->target;
            reply.property = served ? property : xcb_atom_t(XCB_ATOM_NONE);
            xcb_send_event(c, 0, q->requestor, 0, reinterpret_cast<const char*>(&reply));
            xcb_flush(c);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            // A WM_DELETE_WINDOW close ends the process with status 0 after freeing the event.
            if (m->type == wmProtocols && m->data.data32[0] == wmDelete) {
                std::free(e);
                xcb_disconnect(c);
                return 0;
            }
            break;
        }
        default:
            break;
        }
        // Every event that does not end the process is freed here.
        std::free(e);
    }
    // The connection broke (the display went away); it is still ours to free.
    xcb_disconnect(c);
    return 0;
}
