// The kept listing and the window property cache in this process while another
// client keeps changing a listed window: whatever the listing read while the
// changes were arriving, once the other client is done the listing tells its
// last change, with no idle turn of the event loop in between to drop what is kept.

#include "X11Fixture.h"

#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace kelo;
using namespace kelo::e2e;
using namespace kelo::test;

using X11ListingFreshnessE2E = X11Fixture;

namespace {

// Another client: renames `window` `count` times, each change on the server before
// the next is sent, the last one to `last`.
void renameRepeatedly(xcb_window_t window, int count, const QByteArray& last) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const char name[] = "_NET_WM_NAME";
    const char utf8[] = "UTF8_STRING";
    auto nameCookie = xcb_intern_atom(c, 0, sizeof name - 1, name);
    auto utf8Cookie = xcb_intern_atom(c, 0, sizeof utf8 - 1, utf8);
    auto* n = xcb_intern_atom_reply(c, nameCookie, nullptr);
    auto* u = xcb_intern_atom_reply(c, utf8Cookie, nullptr);
    for (int i = 1; i <= count && n && u; ++i) {
        QByteArray title = i == count ? last : QByteArray("Renamed ") + QByteArray::number(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, n->atom, u->atom, 8, title.size(),
                            title.constData());
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    std::free(n);
    std::free(u);
    xcb_disconnect(c);
}

std::string listedName(platform::WindowSystem& ws, platform::WindowId w) {
    auto list = ws.windowList();
    if (list)
        for (const platform::RawWindowEntry& e : *list)
            if (e.number == w)
                return e.name.value_or(QString()).toStdString();
    return "(not listed)";
}

std::optional<Rect> listedBounds(platform::WindowSystem& ws, platform::WindowId w) {
    auto list = ws.windowList();
    if (list)
        for (const platform::RawWindowEntry& e : *list)
            if (e.number == w)
                return e.bounds;
    return std::nullopt;
}

// Another client that makes and destroys windows with ids of its own choosing, so
// that a new window can take the id of one just destroyed, as the server does
// for a new client that takes a closed one's place.
class WindowMaker {
public:
    WindowMaker() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_))
            return;
        const char name[] = "_GTK_FRAME_EXTENTS";
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, sizeof name - 1, name), nullptr);
        if (r)
            gtkExtents_ = r->atom;
        std::free(r);
        id_ = xcb_generate_id(c_);
    }
    ~WindowMaker() { xcb_disconnect(c_); }
    bool ok() const { return gtkExtents_ != XCB_NONE; }
    xcb_window_t id() const { return id_; }

    void create(const std::optional<std::array<std::uint32_t, 4>>& shadow) {
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, id_, s->root, 200, 150, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        setShadow(shadow);
        xcb_map_window(c_, id_);
        sync();
    }
    void destroy() {
        xcb_destroy_window(c_, id_);
        sync();
    }
    void setShadow(const std::optional<std::array<std::uint32_t, 4>>& shadow) {
        if (shadow)
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, id_, gtkExtents_, XCB_ATOM_CARDINAL, 32,
                                4, shadow->data());
        else
            xcb_delete_property(c_, id_, gtkExtents_);
        sync();
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
    xcb_atom_t gtkExtents_ = XCB_NONE;
    xcb_window_t id_ = XCB_NONE;
};

} // namespace

// The events selected on a destroyed window do not carry over to the next one
// with its id: the new window's properties are kept only while it reports their
// changes. Nothing here lets the event loop run before the last step, so the
// destroyed window's end is seen by what reads, not by the listeners.
TEST_F(X11ListingFreshnessE2E, AWindowTakingADestroyedOnesIdIsListedWithItsOwnChanges) {
    WindowMaker maker;
    ASSERT_TRUE(maker.ok());
    auto& ws = windows();
    const platform::WindowId w = maker.id();
    maker.create(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return wmFrame(w) && listedBounds(ws, w) == wmFrame(w); }));

    maker.destroy();
    maker.create(std::array<std::uint32_t, 4>{10, 10, 8, 12});
    auto shadowed = [&] {
        auto frame = wmFrame(w);
        return frame && listedBounds(ws, w) == Rect{frame->x + 10, frame->y + 8, frame->width - 20,
                                                    frame->height - 20};
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!shadowed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // listing only, no events
    ASSERT_TRUE(shadowed());

    maker.setShadow(std::nullopt); // the shadow goes: the whole frame is visible
    EXPECT_TRUE(waitUntil([&] { return wmFrame(w) && listedBounds(ws, w) == wmFrame(w); }))
        << ::testing::PrintToString(listedBounds(ws, w)) << " frame "
        << ::testing::PrintToString(wmFrame(w));
}

TEST_F(X11ListingFreshnessE2E, AChangeArrivingWhileTheListingIsReadIsNotLost) {
    ClientOptions o;
    o.title = "Original";
    o.position = {{100, 100}};
    auto a = openClient(o);
    ClientOptions other = o;
    other.title = "Bystander";
    other.position = {{700, 100}};
    auto b = openClient(other);
    ASSERT_TRUE(a && b);
    auto& ws = windows();
    ASSERT_TRUE(waitUntil([&] { return listedName(ws, a->window()) == "Original"; }));

    // Each round lists as fast as it can while the renames land, so some of them
    // arrive in the middle of a listing's reads.
    for (int round = 0; round < 25; ++round) {
        const QByteArray last = "Last of round " + QByteArray::number(round);
        std::atomic<bool> done{false};
        std::thread renamer([&] {
            renameRepeatedly(a->window(), 40, last);
            done = true;
        });
        while (!done)
            listedName(ws, a->window());
        renamer.join();
        ASSERT_EQ(listedName(ws, a->window()), last.toStdString()) << "round " << round;
    }
}
