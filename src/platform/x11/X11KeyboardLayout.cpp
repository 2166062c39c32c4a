#include "platform/x11/X11KeyboardLayout.h"

#include "platform/x11/KeyPositions.h"

namespace kelo::platform::x11 {

X11KeyboardLayout::X11KeyboardLayout(const QByteArray& display, QObject* parent)
    : KeyboardLayout(parent), conn_(XcbConnection::open(display)) {
    if (!conn_)
        return;
    ready_ = keyboard_.attach(conn_->raw(), true, true);
    if (!ready_) {
        qCWarning(lcX11) << "the keyboard's layout cannot be read: keys keep their US names";
        return;
    }
    conn_->addListener([this](const xcb_generic_event_t& ev) {
        if ((ev.response_type & 0x7f) != keyboard_.eventBase() || keyboard_.eventBase() == 0)
            return;
        const int groupBefore = keyboard_.activeGroup();
        const bool reloaded = keyboard_.handleEvent(&ev);
        if (reloaded || keyboard_.activeGroup() != groupBefore)
            emit changed();
    });
}

X11KeyboardLayout::~X11KeyboardLayout() = default;

std::unique_ptr<KeyboardLayoutTable> X11KeyboardLayout::readOnce(const QByteArray& display) {
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    std::unique_ptr<KeyboardLayoutTable> table;
    if (c && !xcb_connection_has_error(c)) {
        X11Keyboard keyboard;
        if (keyboard.attach(c, false)) {
            std::vector<KeyboardLayoutTable::Group> groups(std::size_t(keyboard.groupCount()));
            for (std::size_t g = 0; g < groups.size(); ++g)
                for (const KeyPosition& p : keyPositions())
                    if (const std::uint32_t kc = keyboard.keycodeOf(p.code))
                        if (QString ch = keyboard.character(kc, int(g)); !ch.isEmpty())
                            groups[g][p.code] = ch;
            table = std::make_unique<KeyboardLayoutTable>();
            table->set(std::move(groups), keyboard.activeGroup());
        }
    }
    if (c)
        xcb_disconnect(c);
    return table;
}

int X11KeyboardLayout::groupCount() const {
    return ready_ ? keyboard_.groupCount() : 0;
}

int X11KeyboardLayout::activeGroup() const {
    return ready_ ? keyboard_.activeGroup() : 0;
}

std::uint32_t X11KeyboardLayout::keycodeOf(std::int64_t position) const {
    if (!ready_)
        return 0;
    if (position >= kXKeycodeBase + 8 && position <= kXKeycodeBase + 255)
        return std::uint32_t(position - kXKeycodeBase);
    return keyboard_.keycodeOf(position);
}

std::uint32_t X11KeyboardLayout::keycodeOfName(const char* xkbName) const {
    return ready_ ? keyboard_.keycodeOfName(xkbName) : 0;
}

QString X11KeyboardLayout::character(std::int64_t position, int group) const {
    const std::uint32_t keycode = keycodeOf(position);
    return keycode ? keyboard_.character(keycode, group) : QString();
}

std::vector<std::int64_t> X11KeyboardLayout::positions() const {
    std::vector<std::int64_t> out;
    for (const KeyPosition& p : keyPositions())
        if (keycodeOf(p.code) != 0)
            out.push_back(p.code);
    return out;
}

void X11KeyboardLayout::catchUp() {
    if (conn_)
        conn_->dispatchPending();
}

} // namespace kelo::platform::x11
