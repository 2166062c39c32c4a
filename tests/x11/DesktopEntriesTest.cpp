/*
 * Tests parsing of a desktop entry's Exec line into arguments, and DesktopEntries, an index of
 * application entries built from an ordered list of folders. The fixture writes entry files into a
 * home folder and a system folder, each a temporary directory, and indexes home first, so a
 * duplicate id resolves to the home copy. The tests then look entries up by id, by a window's GTK
 * id, KDE file, WM instance and class, by a saved app id, and by a running executable. They also
 * cover the default folders taken from the XDG variables and the need to call reload before a new
 * file is seen.
 */
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/DesktopExec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelo::platform;

// Field codes are removed, including those inside an argument ("--size=%f-x" becomes "--size=-x"),
// and %% becomes %. Double quotes group words, and a backslash escapes inside them. An empty
// quoted argument stays as "".
TEST(DesktopExec, SplitsQuotesAndDropsFieldCodes) {
    struct Case {
        const char* exec;
        // nullopt means the line was refused: an unterminated quote, an empty line, or a line with
        // nothing left once field codes are removed.
        std::optional<QStringList> expected;
    };
    std::vector<Case> cases = {
        {"gedit %U", QStringList{"gedit"}},
        {"firefox --new-window %u", QStringList{"firefox", "--new-window"}},
        {"app %f %F %i %c %k %d %D %n %N %v %m", QStringList{"app"}},
        {"\"/opt/My App/bin/app\" --flag", QStringList{"/opt/My App/bin/app", "--flag"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME\"", QStringList{"sh", "-c", "echo \"hi\" $HOME"}},
        {"printf 100%%", QStringList{"printf", "100%"}},
        {"app --size=%f-x", QStringList{"app", "--size=-x"}},
        {"app \"\"", QStringList{"app", ""}},
        {"  spaced   out  ", QStringList{"spaced", "out"}},
        {"app; rm -rf ~", QStringList{"app;", "rm", "-rf", "~"}}, // never a shell
        {"\"unterminated", std::nullopt},
        {"", std::nullopt},
        {"%U", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseExec(QString::fromUtf8(c.exec)), c.expected) << c.exec;
}

namespace {
class DesktopEntriesFixture : public ::testing::Test {
protected:
    // Editor exists in both folders under different names, konsole sits in a subfolder, and
    // browser carries a comment line, a localised name and an action group. The remaining files
    // cover Hidden, NoDisplay, a Link type and a file without the [Desktop Entry] group.
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && system.isValid());
        write(home.path() + "/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Home Editor\nExec=editor --home %F\n");
        write(system.path() + "/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=System Editor\nExec=editor\n");
        write(system.path() + "/applications/kde/konsole.desktop",
              "[Desktop Entry]\nType=Application\nName=Konsole\nExec=konsole\n");
        write(system.path() + "/applications/browser.desktop",
              "# comment\n[Desktop Entry]\nType=Application\nName=Browser\nName[de]=Netz\n"
              "Icon=web-browser\nExec=\"/opt/the browser/run\" %u\nStartupWMClass=Navigator\n"
              "Path=/tmp\n[Desktop Action new]\nName=Other\nExec=other\n");
        write(system.path() + "/applications/gone.desktop",
              "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nHidden=true\n");
        write(system.path() + "/applications/helper.desktop",
              "[Desktop Entry]\nType=Application\nName=Helper\nExec=helper\nNoDisplay=true\n");
        write(system.path() + "/applications/link.desktop",
              "[Desktop Entry]\nType=Link\nName=A link\nURL=http://example.org\n");
        write(system.path() + "/applications/broken.desktop", "Name=No group\n");
        // An id that is not the window's class, whose program is.
        write(system.path() + "/applications/org.gnome.Calculator.desktop",
              "[Desktop Entry]\nType=Application\nName=Calculator\nExec=gnome-calculator\n");
        // Two entries of one program: the one the menus show stands for it.
        write(system.path() + "/applications/a-viewer-helper.desktop",
              "[Desktop Entry]\nType=Application\nName=Viewer Helper\nExec=viewer --helper\n"
              "NoDisplay=true\n");
        // Viewer and the NoDisplay viewer helper both run the program "viewer". The file names put
        // the helper first in alphabetical order, and lookups must still pick Viewer.
        write(system.path() + "/applications/org.example.Viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=/usr/bin/viewer %U\n");
    }
    // Creates the parent folders first and overwrites any existing file. A failed open stops only
    // this helper, through ASSERT_TRUE.
    static void write(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The home folder is listed before the system folder, and this order decides which of two
    // entries with the same id wins.
    DesktopEntries entries() {
        return DesktopEntries({home.path() + "/applications", system.path() + "/applications"});
    }
    // The temporary directories are removed when the fixture is destroyed, so each test starts
    // from the files SetUp writes.
    QTemporaryDir home, system;
};
} // namespace

TEST_F(DesktopEntriesFixture, IndexesApplicationsWithTheFirstFolderWinning) {
    auto e = entries();
    // The count excludes the Hidden, Link and group-less files, and also the system Editor that
    // the home one overrides.
    EXPECT_EQ(e.size(), 7u); // editor, konsole, browser, helper, calculator, two viewers
    ASSERT_TRUE(e.byId("org.example.Editor"));
    EXPECT_EQ(e.byId("org.example.Editor")->name, "Home Editor");
    // Lookups accept the id with or without the .desktop suffix and return the same entry pointer.
    EXPECT_EQ(e.byId("org.example.Editor.desktop"), e.byId("org.example.Editor"));
    ASSERT_TRUE(e.byId("kde-konsole")); // subfolders join the id with '-'
    EXPECT_FALSE(e.byId("gone"));       // Hidden counts as deleted
    EXPECT_FALSE(e.byId("link"));       // not an application
    EXPECT_FALSE(e.byId(""));
    const DesktopEntry* b = e.byId("browser");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name, "Browser"); // unlocalised, and the action group does not leak in
    EXPECT_EQ(b->icon, "web-browser");
    EXPECT_EQ(b->workingDirectory, "/tmp");
    // The %u field code is dropped, while the quoted path with its space stays one argument.
    EXPECT_EQ(DesktopEntries::launchArguments(*b), (QStringList{"/opt/the browser/run"}));
    // NoDisplay hides an entry from menus only; it can still be launched by id.
    ASSERT_TRUE(e.byId("helper"));
    EXPECT_EQ(DesktopEntries::launchArguments(*e.byId("helper")), QStringList{"helper"});
}

TEST_F(DesktopEntriesFixture, FindsTheEntryOfAWindow) {
    auto e = entries();
    struct Case {
        const char* what;
        QString gtk, kde, instance, cls;
        const char* expectedId; // nullptr: none
    };
    // A GTK id or a KDE desktop-file path is tried first, and an unknown GTK id falls through to
    // WM_CLASS. StartupWMClass is compared to instance or class ignoring case, and an id match
    // comes before a match on the program an entry runs.
    std::vector<Case> cases = {
        {"gtk application id", "org.example.Editor", "", "x", "y", "org.example.Editor"},
        {"kde desktop file as a path", "", "/usr/share/applications/browser.desktop", "", "",
         "browser"},
        {"StartupWMClass against the instance", "", "", "Navigator", "Firefox", "browser"},
        {"StartupWMClass ignoring case", "", "", "", "NAVIGATOR", "browser"},
        {"class against the file id", "", "", "kde-konsole", "Kde-konsole", "kde-konsole"},
        {"unknown", "", "", "xterm", "XTerm", nullptr},
        {"an unknown gtk id falls through to WM_CLASS", "org.nope", "", "helper", "Helper",
         "helper"},
        {"class against the program the entry runs", "", "", "gnome-calculator", "Gnome-calculator",
         "org.gnome.Calculator"},
        {"the shown entry of a program with two", "", "", "viewer", "Viewer", "org.example.Viewer"},
        {"an id match comes before a program match", "", "", "browser", "Browser", "browser"},
        // The browser names its windows' class: its program is no claim on others.
        {"not by the program of an entry with a StartupWMClass", "", "", "run", "Run", nullptr},
    };
    for (const auto& c : cases) {
        // The arguments go in the order GTK id, KDE desktop file, WM instance, WM class.
        const DesktopEntry* found = e.forWindow(c.gtk, c.kde, c.instance, c.cls);
        if (!c.expectedId)
            EXPECT_FALSE(found) << c.what;
        else
            EXPECT_TRUE(found && found->id == c.expectedId) << c.what;
    }
}

// Relative entries in XDG_DATA_DIRS are skipped. With both variables unset, the folders fall back
// to ~/.local/share, /usr/local/share and /usr/share, each with applications appended.
TEST_F(DesktopEntriesFixture, DefaultFoldersFollowTheXdgVariables) {
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", (system.path() + ":relative/ignored:/usr/share").toUtf8());
    EXPECT_EQ(DesktopEntries::defaultDirectories(),
              (QStringList{home.path() + "/applications", system.path() + "/applications",
                           "/usr/share/applications"}));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(DesktopEntries::defaultDirectories(),
              (QStringList{QDir::homePath() + "/.local/share/applications",
                           "/usr/local/share/applications", "/usr/share/applications"}));
}

TEST_F(DesktopEntriesFixture, RefreshSeesANewFile) {
    auto e = entries();
    EXPECT_FALSE(e.byId("late"));
    write(home.path() + "/applications/late.desktop",
          "[Desktop Entry]\nType=Application\nName=Late\nExec=late\n");
    // The index is not live: a file written after construction appears only after reload.
    e.reload();
    EXPECT_TRUE(e.byId("late"));
}

// A saved id may be an entry id, a window class matching an entry's program, or a StartupWMClass
// compared case-insensitively. Unknown and empty ids find nothing.
TEST_F(DesktopEntriesFixture, ASavedAppIdNamesItsEntry) {
    auto e = entries();
    struct {
        const char* id;
        const char* entry; // nullptr: none
    } cases[] = {
        {"org.gnome.Calculator", "org.gnome.Calculator"},
        {"gnome-calculator", "org.gnome.Calculator"}, // a class saved before the entry was found
        {"navigator", "browser"},                     // its StartupWMClass
        {"viewer", "org.example.Viewer"},
        {"xterm", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const DesktopEntry* found = e.forAppId(c.id);
        if (!c.entry)
            EXPECT_FALSE(found) << c.id;
        else
            EXPECT_TRUE(found && found->id == c.entry) << c.id;
    }
}

TEST_F(DesktopEntriesFixture, AProcessIsMatchedByTheExecutableAnEntryRunsAlone) {
    // Programs of the test's own, one found through PATH and one by path.
    const QString bin = system.path() + "/bin";
    // The scripts are made executable by their owner. The bin folder is put at the front of PATH
    // so that a bare program name in an Exec line resolves there, and PATH is restored at the end.
    QDir().mkpath(bin);
    for (const char* name : {"kelo-test-app", "kelo-test-tool", "kelo-test-python"}) {
        write(bin + "/" + name, "#!/bin/sh\n");
        QFile::setPermissions(bin + "/" + name, QFile::ReadOwner | QFile::ExeOwner);
    }
    QFile::link(bin + "/kelo-test-tool", bin + "/tool-link");
    write(system.path() + "/applications/org.example.App.desktop",
          "[Desktop Entry]\nType=Application\nName=App\nExec=kelo-test-app %U\n");
    write(system.path() + "/applications/org.example.Tool.desktop",
          "[Desktop Entry]\nType=Application\nName=Tool\nExec=" + (bin + "/tool-link").toUtf8() +
              "\n");
    // A script handed to an interpreter: the interpreter runs more than this app.
    write(system.path() + "/applications/org.example.Script.desktop",
          "[Desktop Entry]\nType=Application\nName=Script\nExec=kelo-test-python script.py\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);
    auto e = entries();
    // App's entry names its program through PATH. Tool's entry names a link, yet it matches the
    // link's target. The Script entry runs an interpreter with a script, so the interpreter itself
    // must not match.
    const DesktopEntry* app = e.forExecutable(bin + "/kelo-test-app");
    const DesktopEntry* tool = e.forExecutable(bin + "/kelo-test-tool");
    EXPECT_TRUE(app && app->id == "org.example.App");
    EXPECT_TRUE(tool && tool->id == "org.example.Tool"); // through the link it names
    EXPECT_FALSE(e.forExecutable(bin + "/kelo-test-python"));
    EXPECT_FALSE(e.forExecutable(bin + "/missing"));
    EXPECT_FALSE(e.forExecutable(""));
    qputenv("PATH", path);
}
