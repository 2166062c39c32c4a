#pragma once

#include "platform/KeyboardLayout.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/XcbConnection.h"

#include <memory>

namespace kelo::platform::x11 {

// The core keyboard's layout, read through XKB on a connection of its own and
// followed as the server announces a new keymap or another active group.
class X11KeyboardLayout final : public KeyboardLayout {
    Q_OBJECT
public:
    // Kelo keeps keys outside its named positions as this base plus their X keycode.
    static constexpr std::int64_t kXKeycodeBase = 1000;

    // Connects to `display` ($DISPLAY when empty). Without a display or a usable
    // XKB it knows no layout (no groups), and keys keep their US names.
    explicit X11KeyboardLayout(const QByteArray& display = {}, QObject* parent = nullptr);
    ~X11KeyboardLayout() override;

    // One read of the layout, without following it (for a program that ends at
    // once); none without a display or a usable XKB.
    static std::unique_ptr<KeyboardLayoutTable> readOnce(const QByteArray& display = {});

    int groupCount() const override;
    int activeGroup() const override;
    QString character(std::int64_t position, int group) const override;
    std::vector<std::int64_t> positions() const override;

    // Takes in every keymap and group change that has arrived (no round trip): for
    // a caller about to type keys.
    void catchUp();
    // The X keycode of a key position, or of an XKB key name; 0 when there is none.
    std::uint32_t keycodeOf(std::int64_t position) const;
    std::uint32_t keycodeOfName(const char* xkbName) const;

private:
    std::unique_ptr<XcbConnection> conn_;
    X11Keyboard keyboard_;
    bool ready_ = false;
};

} // namespace kelo::platform::x11
