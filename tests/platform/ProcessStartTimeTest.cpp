#include "platform/linux/ProcessStartTime.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kelo::platform::linux_proc;

namespace {
// Fields 3 to 21 of a stat line, then the start time (field 22) and one more.
const QByteArray kMiddle = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 ";
} // namespace

TEST(ProcessStartTime, FieldsAreCountedFromTheLastParenthesis) {
    struct Case {
        QByteArray stat;
        std::optional<std::uint64_t> expected;
    };
    const std::vector<Case> cases = {
        {"42 (bash)" + kMiddle + "987654 77", 987654},
        {"42 (a b) c)" + kMiddle + "123 77", 123},    // spaces and ')' in the name
        {"42 (x" + kMiddle + "123 77", std::nullopt}, // no closing parenthesis
        {"42 (bash) S 1 2", std::nullopt},            // cut short
        {"42 (bash)" + kMiddle + "-5 77", std::nullopt},
        {"", std::nullopt},
        // Exited and waiting to be reaped, or dead: no longer running.
        {"42 (bash) Z" + kMiddle.mid(2) + "987654 77", std::nullopt},
        {"42 (bash) X" + kMiddle.mid(2) + "987654 77", std::nullopt},
        {"42 (bash) R" + kMiddle.mid(2) + "987654 77", 987654},
        {"42 (bash) D" + kMiddle.mid(2) + "987654 77", 987654},
        {"42 (bash) T" + kMiddle.mid(2) + "987654 77", 987654},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseStartTime(c.stat), c.expected) << c.stat.constData();
}

TEST(ProcessStartTime, ThisProcessHasOneAndAnEndedOneHasNone) {
    auto own = processStartTime(::getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(processStartTime(::getpid()), own);
    EXPECT_EQ(processStartTime(0), std::nullopt);
    EXPECT_EQ(processStartTime(0x3fffffff), std::nullopt);
}
