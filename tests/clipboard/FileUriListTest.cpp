/*
 * Checks that a uri-list yields percent-decoded local paths only when every entry is a local file
 * URI; comment lines are skipped, bytes that are not UTF-8 stay as they are, and GNOME's
 * copied-files form needs its verb line first.
 */
#include "clipboard/FileUriList.h"

#include <gtest/gtest.h>

using namespace kelo::clipboard;

TEST(FileUriList, TakesLocalFileUrisPercentDecodedAndRefusesTheRest) {
    using Paths = QList<QByteArray>;
    struct Case {
        QByteArray list;
        // std::nullopt means the whole list is refused: one foreign, non-local or NUL-bearing
        // entry refuses it all.
        std::optional<Paths> expected;
    } cases[] = {
        {"file:///tmp/a%20b\r\nfile:///tmp/%C3%A9\r\n", Paths{"/tmp/a b", "/tmp/\xc3\xa9"}},
        {"# comment\nfile://localhost/etc/hosts\n", Paths{"/etc/hosts"}},
        {"file:///tmp/%FF%FE", Paths{"/tmp/\xff\xfe"}},
        {"file:///tmp/a\nhttps://example.org/\n", std::nullopt},
        {"file://otherhost/tmp/a", std::nullopt},
        {"file:///tmp/%00evil", std::nullopt},
        {"", std::nullopt},
        {"/tmp/plain", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filePathsFromUriList(c.list), c.expected) << c.list.toStdString();
}

TEST(FileUriList, GnomeListsStartWithTheirVerb) {
    EXPECT_EQ(filePathsFromGnomeCopiedFiles("cut\nfile:///a\nfile:///b"),
              (QList<QByteArray>{"/a", "/b"}));
    // Without the leading verb line the data is refused, though the same URI alone would parse.
    EXPECT_EQ(filePathsFromGnomeCopiedFiles("file:///a"), std::nullopt);
}
