#include "app/PopoverPlacement.h"
#include "app/QuitOnSignals.h"
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelo::app;

TEST(PopoverPlacement, HangsUnderTheIconOrThePointerInsideTheScreen) {
    const QSize size(380, 600);
    const QRect screen(0, 0, 1920, 1080);
    struct Case {
        const char* name;
        std::optional<QRect> anchor;
        QPoint pointer;
        QPoint want;
    } cases[] = {
        {"centred under the icon", QRect(1000, 0, 24, 24), {}, {822, 24}},
        {"icon at the right edge", QRect(1896, 0, 24, 24), {}, {1540, 24}},
        {"icon at the left edge", QRect(0, 0, 24, 24), {}, {0, 24}},
        {"tray at the bottom opens upwards", QRect(1000, 1056, 24, 24), {}, {822, 456}},
        {"no icon geometry: at the pointer", std::nullopt, {500, 300}, {310, 300}},
        {"empty icon geometry: at the pointer", QRect(), {500, 300}, {310, 300}},
        {"pointer near the bottom right", std::nullopt, {1910, 1000}, {1540, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(popoverOrigin(size, c.anchor, c.pointer, screen), c.want);
    }
    // A second monitor to the right, and one smaller than the popover.
    EXPECT_EQ(popoverOrigin(size, std::nullopt, {1930, 5}, QRect(1920, 0, 1280, 1024)),
              QPoint(1920, 5));
    EXPECT_EQ(popoverOrigin(size, std::nullopt, {50, 50}, QRect(0, 0, 300, 400)), QPoint(0, 0));
}

TEST(SingleInstance, DisplayNamesOfOneDisplayShareAKey) {
    EXPECT_EQ(SingleInstance::displayKey(":0"), ":0");
    EXPECT_EQ(SingleInstance::displayKey(":0.1"), ":0");
    EXPECT_EQ(SingleInstance::displayKey("unix:0"), ":0");
    EXPECT_EQ(SingleInstance::displayKey("host:10.0"), "host:10");
    EXPECT_EQ(SingleInstance::displayKey("../../etc/x"), ".._.._etc_x");
    EXPECT_EQ(SingleInstance::displayKey(""), "none");
}

TEST(SingleInstance, OneHolderPerDisplayAndTheLockDiesWithItsHolder) {
    QTemporaryDir dir;
    QString runtime = dir.filePath("runtime");
    {
        SingleInstance first(":5", runtime);
        ASSERT_TRUE(first.acquire()) << first.error().toStdString();
        SingleInstance second(":5", runtime);
        EXPECT_FALSE(second.acquire());
        EXPECT_TRUE(second.error().isEmpty()); // taken, not broken
        SingleInstance otherDisplay(":6", runtime);
        EXPECT_TRUE(otherDisplay.acquire());
    }
    SingleInstance after(":5", runtime);
    EXPECT_TRUE(after.acquire());
}

TEST(SingleInstance, AKilledHolderNeverBlocksTheNextStart) {
    QTemporaryDir dir;
    QString runtime = dir.filePath("runtime");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        SingleInstance held(":7", runtime);
        char ok = held.acquire() ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    SingleInstance meanwhile(":7", runtime);
    EXPECT_FALSE(meanwhile.acquire());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    SingleInstance next(":7", runtime);
    EXPECT_TRUE(next.acquire());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(QuitOnSignals, SigtermEndsTheEventLoop) {
    QuitOnSignals quit;
    ASSERT_TRUE(quit.isInstalled());
    bool timedOut = false;
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(2);
    });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}
