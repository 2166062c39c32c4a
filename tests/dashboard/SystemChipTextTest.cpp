// The footer's system chip: the name gives way before the version does.

#include "dashboard/SystemChipText.h"

#include <gtest/gtest.h>

using namespace kelo;
using dashboard::fitSystemText;

namespace {

// A monospaced font of 6 units a character, as the chip's is.
double width(const QString& text) {
    return 6.0 * double(text.size());
}

const platform::OsRelease kDebian{"Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux", "12"};

TEST(SystemChipText, TheNameIsCutBeforeTheVersion) {
    struct {
        platform::OsRelease os;
        double room;
        const char* shown;
    } cases[] = {
        {kDebian, 300, "Debian GNU/Linux 12 (bookworm)"},
        {kDebian, 180, "Debian GNU/Linux 12 (bookworm)"}, // exactly its width
        {kDebian, 179, "Debian GNU/Linux 12"},
        {kDebian, 90, "Debian GNU/\u2026 12"},
        {kDebian, 30, "D\u2026 12"},
        {kDebian, 29, "12"},
        {kDebian, 5, "12"}, // nothing smaller to show
        {{"", "Fedora Linux", "40"}, 90, "Fedora Linux 40"},
        {{"", "Fedora Linux", "40"}, 40, "Fe\u2026 40"},
        // No version to keep: the whole text is cut at its end.
        {{"", "Arch Linux", ""}, 60, "Arch Linux"},
        {{"", "Arch Linux", ""}, 30, "Arch\u2026"},
        {{"Kelo OS", "", ""}, 20, "Ke\u2026"},
        // Never inside a character made of several code points.
        {{"", "Me\u0301ta Linux", "1"}, 30, "M\u2026 1"},
        {{}, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitSystemText(c.os, c.room, width).toStdString(), c.shown)
            << c.os.name.toStdString() << " in " << c.room;
}

TEST(SystemChipText, TheWholeTextIsThePrettyNameElseNameAndVersion) {
    EXPECT_EQ(dashboard::systemText(kDebian), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(dashboard::systemText({"", "Fedora Linux", "40"}), "Fedora Linux 40");
    EXPECT_EQ(dashboard::systemText({"", "Arch Linux", ""}), "Arch Linux");
    EXPECT_EQ(dashboard::systemText({"", "", "12"}), "12");
}

} // namespace
