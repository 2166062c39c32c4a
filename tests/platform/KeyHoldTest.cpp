/*
 * Tests two helpers for held keys. ServerClock ages an event stamped in the server's 32-bit
 * millisecond time by anchoring that time to a steady-clock round trip. replayOf turns the strokes
 * kept during a hold into the strokes to type: no release of the combination's key or of a
 * modifier, and nothing left pressed at the end.
 */
#include "platform/HeldKeysReplay.h"
#include "platform/ServerClock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kelo::platform::KeyStroke;
using kelo::platform::replayOf;
using kelo::platform::ServerClock;

TEST(ServerClock, TellsAnEventsAgeFromARoundTripWhereverTheServersClockStands) {
    const ServerClock::Steady t0{100s};
    struct Case {
        const char* name;
        std::uint32_t sampled; // the server's time in the round trip's answer
        std::uint32_t event;   // the event's time
        ServerClock::Steady now;
        std::chrono::milliseconds age;
    } cases[] = {
        {"fresh", 5000, 5000 + 10, t0 + 10ms + 20ms, 10ms},
        {"read after a stop", 5000, 5100, t0 + 10ms + 30s, 30000ms - 100ms},
        {"across the wrap", 0xfffffff0u, 0x10u, t0 + 10ms + 0x20ms + 1500ms, 1500ms},
        {"made after the estimate", 5000, 5400, t0 + 10ms + 100ms, 0ms},
    };
    // In "across the wrap" the event's 0x10 lies 0x20 ms after the sample 0xfffffff0 once the
    // 32-bit count wraps, so the event happened at t0 + 10 ms + 0x20 ms and is 1500 ms old at now.
    // In "made after the estimate" the stamp lies 400 ms past the sample, a moment later than now,
    // so the age stops at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerClock clock;
        // Before any sample the clock has no anchor and answers no age at all.
        EXPECT_FALSE(clock.ageOf(c.event, c.now));
        // Sent at t0, answered 20 ms later: the server read its clock at t0 + 10 ms.
        clock.sample(c.sampled, t0, t0 + 20ms);
        EXPECT_EQ(clock.ageOf(c.event, c.now), c.age);
    }
}

TEST(ServerClock, AnEventNewerThanTheEstimateMovesItForwardOnly) {
    const ServerClock::Steady t0{100s};
    ServerClock clock;
    clock.sample(1000, t0, t0); // a slow answer read the server's clock too early
    // The estimate puts 1300 at t0 + 300 ms, yet the event arrived at t0 + 100 ms, so the anchor
    // moves to make 1300 mean t0 + 100 ms.
    clock.sawEvent(1300, t0 + 100ms);
    EXPECT_EQ(clock.ageOf(1300, t0 + 100ms), 0ms);
    EXPECT_EQ(clock.ageOf(1300, t0 + 1600ms), 1500ms);
    // An older event says nothing new.
    clock.sawEvent(1200, t0 + 1600ms);
    EXPECT_EQ(clock.ageOf(1300, t0 + 1600ms), 1500ms);
}

TEST(HeldKeysReplay, TypesThePressesInOrderAndLeavesNoKeyDown) {
    const KeyStroke space{true, 65}, spaceUp{false, 65}, superUp{false, 133}, x{true, 53},
        xUp{false, 53}, t{true, 28}, tUp{false, 28};
    struct Case {
        const char* name;
        std::vector<KeyStroke> kept, typed;
    } cases[] = {
        {"nothing", {}, {}},
        {"the combination's own release and the modifiers' are left out",
         {spaceUp, superUp, x, xUp, t, tUp},
         {x, xUp, t, tUp}},
        {"a key still down at the end goes up", {x, xUp, t}, {x, xUp, t, tUp}},
        {"a repeat stays a press", {x, x, xUp}, {x, x, xUp}},
        {"the combination's key pressed again", {spaceUp, space, spaceUp}, {space, spaceUp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replayOf(c.kept), c.typed);
    }
}
