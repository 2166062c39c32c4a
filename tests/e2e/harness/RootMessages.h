#pragma once

#include "XProbe.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kelo::e2e {

// The client messages programs send to the root window of a display, as the window
// manager gets them: a connection of its own selects SubstructureNotify on the root,
// so the server hands it every message sent there with that mask (as every request
// to the window manager is sent). Made before the program under test sends; the
// messages are taken in whenever they are asked for.
class RootMessages {
public:
    struct Message {
        std::uint32_t type = 0; // the message's atom
        WindowId window = 0;    // the window it is about
        std::array<std::uint32_t, 5> data{};
    };

    explicit RootMessages(const QString& display);
    ~RootMessages() = default;
    RootMessages(const RootMessages&) = delete;
    RootMessages& operator=(const RootMessages&) = delete;

    bool isConnected() const { return m_selected && m_probe.isConnected(); }
    // Every message of this type received so far, oldest first ("_NET_WM_MOVERESIZE").
    std::vector<Message> received(const QString& type);

private:
    void takeIn();

    // A connection of its own, used for nothing else, so no other call takes its events.
    XProbe m_probe;
    bool m_selected = false;
    std::vector<Message> m_messages;
};

} // namespace kelo::e2e
