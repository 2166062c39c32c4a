#include "RootMessages.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace kelo::e2e {

RootMessages::RootMessages(const QString& display) : m_probe(display) {
    if (!m_probe.isConnected())
        return;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that once this returns the server sends this connection the messages.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(m_probe.connection(),
                          xcb_change_window_attributes_checked(m_probe.connection(), m_probe.root(),
                                                               XCB_CW_EVENT_MASK, &mask)),
        &std::free);
    m_selected = !error;
}

void RootMessages::takeIn() {
    if (!isConnected())
        return;
    // Every window's configure, map and unmap comes too; only the messages are kept.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_probe.connection())) {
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
    const std::uint32_t atom = m_probe.atom(type);
    if (atom == XCB_ATOM_NONE)
        return out;
    // The round trip may have brought more.
    takeIn();
    for (const Message& m : m_messages)
        if (m.type == atom)
            out.push_back(m);
    return out;
}

} // namespace kelo::e2e
