// The least a hotkey daemon can do: read raw key presses on the root (XInput 2,
// listen-only, no grab, no keymap, no modifiers) and, on one of two keycodes, send
// one _NET_MOVERESIZE_WINDOW for a given window. The hotkey benchmark times kelo
// beside it, so the figure says what kelo's own path costs on top of the floor any
// key-driven window mover has.
//
//   kelo-listen-only-key-daemon WINDOW LEFT_KEYCODE RIGHT_KEYCODE
//
// LEFT_KEYCODE moves WINDOW to the left half of a 1920x1080 screen (8, 8, 946, 1038),
// RIGHT_KEYCODE to the right half (964, 8, 946, 1038). Prints "ready" once it listens.

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

void move(xcb_connection_t* c, xcb_window_t root, xcb_atom_t moveResize, xcb_window_t window,
          int x) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = moveResize;
    // NorthWest gravity, x y w h given, from a pager (source 2).
    m.data.data32[0] = 1 | (0xF << 8) | (2 << 12);
    m.data.data32[1] = uint32_t(x);
    m.data.data32[2] = 8;
    m.data.data32[3] = 946;
    m.data.data32[4] = 1038;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s WINDOW LEFT_KEYCODE RIGHT_KEYCODE\n", argv[0]);
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const auto left = uint32_t(std::strtoul(argv[2], nullptr, 0));
    const auto right = uint32_t(std::strtoul(argv[3], nullptr, 0));

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present) {
        std::fprintf(stderr, "no XInput\n");
        return 1;
    }
    std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    const xcb_atom_t moveResize = internAtom(c, "_NET_MOVERESIZE_WINDOW");

    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
    xcb_input_xi_select_events(c, root, 1, &selection.head);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        if ((ev->response_type & 0x7f) == XCB_GE_GENERIC &&
            reinterpret_cast<xcb_ge_generic_event_t*>(ev)->extension == xi->major_opcode &&
            reinterpret_cast<xcb_ge_generic_event_t*>(ev)->event_type == XCB_INPUT_RAW_KEY_PRESS) {
            const uint32_t key = reinterpret_cast<xcb_input_raw_key_press_event_t*>(ev)->detail;
            if (key == left)
                move(c, root, moveResize, window, 8);
            else if (key == right)
                move(c, root, moveResize, window, 964);
        }
        std::free(ev);
    }
    return 0;
}
