// The kept listing and the window property cache in this process while another
// client keeps changing a listed window: whatever the listing read while the
// changes were arriving, once the other client is done the listing tells its
// last change, with no idle turn of the event loop in between to drop what is kept.

#include "X11Fixture.h"

#include <xcb/xcb.h>

#include <atomic>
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

} // namespace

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
