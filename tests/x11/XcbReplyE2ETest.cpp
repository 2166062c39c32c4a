// The reply holder and the property reader against a real X server: a reply
// nobody reads is gone from xcb's queue once its holder is, a batch answers each
// request with its own reply or error (never as an event), and every property
// length is in bytes whatever the property's format.

#include "X11Fixture.h"

#include "platform/x11/XcbConnection.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h> // xcb_poll_for_reply: what xcb still holds for a sequence

#include <cstring>
#include <vector>

using namespace kelo;
using namespace kelo::platform::x11;

namespace {

class XcbReplyE2E : public kelo::test::X11ConnectionFixture {
protected:
    // An id no window has: this connection's own, never created.
    xcb_window_t unusedId() { return xcb_generate_id(conn); }
};

TEST_F(XcbReplyE2E, AReplyNobodyReadsIsNotLeftInTheQueue) {
    unsigned int sequence = 0;
    {
        GetGeometry geometry(conn, root);
        sequence = geometry.sequence();
    }
    sync(conn); // the reply has arrived by now
    void* rawReply = nullptr;
    xcb_generic_error_t* rawError = nullptr;
    xcb_poll_for_reply(conn, sequence, &rawReply, &rawError);
    const Reply<void> reply(rawReply);
    const Reply<xcb_generic_error_t> error(rawError);
    EXPECT_FALSE(reply) << "the dropped request's reply is still held by xcb";
    EXPECT_FALSE(error);
}

TEST_F(XcbReplyE2E, ABatchAnswersEachRequestWithItsReplyOrItsError) {
    std::vector<GetGeometry> batch;
    batch.emplace_back(conn, root);
    batch.emplace_back(conn, unusedId());
    batch.emplace_back(conn, root);
    ASSERT_TRUE(batch[0]);
    EXPECT_EQ(batch[0]->root, root);
    EXPECT_FALSE(batch[1]);
    ASSERT_NE(batch[1].error(), nullptr);
    EXPECT_EQ(batch[1].error()->error_code, XCB_DRAWABLE);
    ASSERT_TRUE(batch[2]);
    EXPECT_EQ(batch[2]->root, root);
    // The error was this request's answer, not an event for whoever reads events.
    sync(conn);
    while (Reply<xcb_generic_event_t> ev{xcb_poll_for_event(conn)})
        EXPECT_NE(ev->response_type, 0) << "an error reached the event queue";

    EXPECT_FALSE(CheckedRequest(conn, xcb_map_window_checked(conn, unusedId())).succeeded());
    EXPECT_TRUE(CheckedRequest(conn, xcb_map_window_checked(conn, root)).succeeded());
}

TEST_F(XcbReplyE2E, PropertyLengthsAreBytesInEveryFormat) {
    const xcb_atom_t property = internAtoms(conn, {"_KELO_TEST_VALUE"}).front();
    ASSERT_NE(property, xcb_atom_t(XCB_NONE));
    const std::uint32_t longs[] = {1, 0x01020304, 0xffffffff};
    const std::uint16_t shorts[] = {7, 8, 9, 10, 11};
    struct Case {
        std::uint8_t format;
        std::uint32_t items;
        const void* data;
    } cases[] = {{8, 6, "kelo!?"}, {16, 5, shorts}, {32, 3, longs}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_INTEGER, c.format,
                            c.items, c.data);
        const auto whole = readProperty(requestProperty(conn, root, property));
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->format, c.format);
        ASSERT_EQ(whole->bytes.size(), qsizetype(c.items * c.format / 8));
        EXPECT_EQ(std::memcmp(whole->bytes.constData(), c.data, whole->bytes.size()), 0);
        EXPECT_EQ(whole->cardinals().size(), c.format == 32 ? c.items : 0u);
        // A read shorter than the property is cut at a 4-byte boundary.
        const auto head =
            readProperty(requestProperty(conn, root, property, XCB_GET_PROPERTY_TYPE_ANY, 1));
        ASSERT_TRUE(head);
        EXPECT_EQ(head->bytes.size(), 4);
    }
    xcb_delete_property(conn, root, property);
    EXPECT_FALSE(readProperty(requestProperty(conn, root, property)));
    EXPECT_FALSE(readProperty(requestProperty(conn, unusedId(), property)));
}

} // namespace
