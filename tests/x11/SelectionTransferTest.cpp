// The pieces of a selection transfer that need no server: the property reader's
// lengths and the properties that transfers arrive in.

#include "platform/x11/TransferProperties.h"
#include "platform/x11/XcbConnection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kelo::platform::x11;
using State = TransferProperties::State;

namespace {

// A GetProperty reply as the server sends it: the header, then `items` items of
// `format` bits, with room behind them that the reader must never take.
std::vector<std::uint8_t> reply(std::uint8_t format, std::uint32_t items, std::uint8_t fill,
                                std::uint32_t bytesAfter = 0) {
    // Value size in bytes is items times format/8; for example, 2048 items of 16 bits give 4096
    // bytes.
    const std::size_t bytes = std::size_t(items) * (format / 8);
    // 64 extra bytes of 0xEE follow the value, so a reader taking more than value_len items picks
    // up bytes unlike the fill and fails the comparison.
    std::vector<std::uint8_t> buffer(sizeof(xcb_get_property_reply_t) + bytes + 64, 0xEE);
    xcb_get_property_reply_t header{};
    header.response_type = 1;
    header.format = format;
    header.type = XCB_ATOM_STRING;
    header.bytes_after = bytesAfter;
    header.value_len = items;
    // length counts 4-byte words of reply data, rounded up, so 1 byte of value gives 1 word.
    header.length = std::uint32_t((bytes + 3) / 4);
    // The header is copied in as raw bytes at the start, where the reader expects the reply
    // struct, with the value right behind it.
    std::memcpy(buffer.data(), &header, sizeof header);
    std::memset(buffer.data() + sizeof header, fill, bytes);
    return buffer;
}

const xcb_get_property_reply_t& asReply(const std::vector<std::uint8_t>& buffer) {
    // Views the byte buffer as the reply the reader takes; the reference is only valid while the
    // buffer lives.
    return *reinterpret_cast<const xcb_get_property_reply_t*>(buffer.data());
}

} // namespace

TEST(PropertyValue, LengthsAreBytesInEveryFormat) {
    struct Case {
        std::uint8_t format;
        std::uint32_t items;
        qint64 bytes;
    } cases[] = {{8, 4096, 4096}, {16, 2048, 4096}, {32, 1024, 4096}, {32, 0, 0}, {8, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        // The 7 bytes still on the server check that bytesAfter is passed through but never read
        // as value.
        const auto buffer = reply(c.format, c.items, 'A', 7);
        auto v = propertyValue(asReply(buffer));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->format, c.format);
        EXPECT_EQ(v->bytes, QByteArray(c.bytes, 'A')) << "exactly the value, nothing behind it";
        EXPECT_EQ(v->bytesAfter, 7u);
        // The total adds value bytes and bytes after; for example, 4096 + 7 gives 4103.
        EXPECT_EQ(v->totalBytes(), c.bytes + 7);
    }
}

TEST(PropertyValue, CardinalsOnlyOfThirtyTwoBitValuesAndNoneOfAnEmptyOne) {
    auto empty = propertyValue(asReply(reply(32, 0, 0)));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->cardinals().empty());
    EXPECT_TRUE(propertyValue(asReply(reply(16, 4, 1)))->cardinals().empty());
    // Two 32-bit items filled with 0x01 read as 0x01010101 each, while a 16-bit value yields no
    // cardinals at all.
    EXPECT_EQ(propertyValue(asReply(reply(32, 2, 1)))->cardinals(),
              (std::vector<std::uint32_t>{0x01010101u, 0x01010101u}));

    auto missing = reply(8, 0, 0);
    // A reply of type None marks a property that does not exist, and the reader then returns
    // nothing rather than an empty value.
    reinterpret_cast<xcb_get_property_reply_t*>(missing.data())->type = XCB_NONE;
    EXPECT_FALSE(propertyValue(asReply(missing))) << "no such property";
}

TEST(TransferProperties, ATransferGivenUpOnNeverLendsItsPropertyToTheNext) {
    int made = 0;
    // The pool calls the factory with a running index to make each new property, so counting calls
    // shows how many distinct properties it ever made.
    TransferProperties pool([&](int index) {
        ++made;
        return std::uint32_t(100 + index);
    });
    const auto first = pool.acquire();
    EXPECT_EQ(first.property, 100u);
    EXPECT_FALSE(first.stale);
    pool.release(first.property);
    EXPECT_EQ(pool.acquire().property, 100u) << "a finished transfer's property serves again";

    // Refused, abandoned, unanswered: none of them is handed out again.
    pool.drain(100);
    const auto late = pool.acquire();
    EXPECT_EQ(late.property, 101u);
    pool.awaitLateAnswer(101);
    EXPECT_EQ(pool.state(100), State::Draining);
    EXPECT_EQ(pool.state(101), State::AwaitingAnswer);
    EXPECT_EQ(pool.acquire().property, 102u);
    pool.release(102);

    // Drained to its end, a property is free again.
    pool.release(100);
    EXPECT_EQ(pool.acquire().property, 100u);
    EXPECT_EQ(pool.acquire().property, 102u);
    EXPECT_EQ(made, 3);
    // A property the pool never made reports Unknown.
    EXPECT_EQ(pool.state(999), State::Unknown);
}

TEST(TransferProperties, OnceTheBoundIsReachedTheOldestGivenUpIsTakenBackAsStale) {
    TransferProperties pool([](int index) { return std::uint32_t(1 + index); });
    // Filling the pool up to kMax leaves no room to make another property.
    for (int i = 0; i < TransferProperties::kMax; ++i)
        ASSERT_EQ(pool.acquire().property, std::uint32_t(1 + i));
    // 0 signals that no property is free.
    EXPECT_EQ(pool.acquire().property, 0u) << "every one in use";
    pool.drain(7);
    pool.awaitLateAnswer(3);
    // Once full, the property given up first (7, drained before 3 began waiting) is taken back and
    // flagged stale.
    const auto back = pool.acquire();
    EXPECT_EQ(back.property, 7u);
    EXPECT_TRUE(back.stale) << "it may still hold what its owner wrote";
    EXPECT_EQ(pool.acquire().property, 3u);
    // Both given-up properties are now back in use, so nothing is left to hand out.
    EXPECT_EQ(pool.acquire().property, 0u);
}
