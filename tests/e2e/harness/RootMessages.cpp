#include "RootMessages.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace kelo::e2e {

RootMessages::RootMessages(const QString& display) {
    int screen = 0;
    m_conn = xcb_connect(display.toLocal8Bit().constData(), &screen);
    if (xcb_connection_has_error(m_conn))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that once this returns the server sends this connection the messages.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(m_conn, xcb_change_window_attributes_checked(m_conn, it.data->root,
                                                                       XCB_CW_EVENT_MASK, &mask)),
        &std::free);
    if (error) {
        xcb_disconnect(m_conn);
        m_conn = nullptr;
    }
}

RootMessages::~RootMessages() {
    if (m_conn)
        xcb_disconnect(m_conn);
}

bool RootMessages::isConnected() const {
    return m_conn && !xcb_connection_has_error(m_conn);
}

void RootMessages::takeIn() {
    if (!isConnected())
        return;
    // Every window's configure, map and unmap comes too; only the messages are kept.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
            Message message;
            message.type = m->type;
            message.window = m->window;
            if (m->format == 32)
                for (std::size_t i = 0; i < message.data.size(); ++i)
                    message.data[i] = m->data.data32[i];
            m_messages.push_back(message);
        }
        std::free(event);
    }
}

std::vector<RootMessages::Message> RootMessages::received(const QString& type) {
    takeIn();
    std::vector<Message> out;
    if (!isConnected())
        return out;
    const QByteArray name = type.toLatin1();
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 1, std::uint16_t(name.size()), name.data()), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return out;
    // The round trip may have brought more.
    takeIn();
    for (const Message& m : m_messages)
        if (m.type == atom->atom)
            out.push_back(m);
    return out;
}

} // namespace kelo::e2e
