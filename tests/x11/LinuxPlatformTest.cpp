#include "platform/x11/LinuxPlatform.h"

#include <QtGlobal>

#include <gtest/gtest.h>

// Without a reachable X display the factory says so and answers nothing; it never
// aborts the way a failed GUI platform would.
TEST(LinuxPlatform, NoDisplayGivesNoPlatform) {
    QByteArray saved = qgetenv("DISPLAY");
    bool had = qEnvironmentVariableIsSet("DISPLAY");
    for (const char* display : {"", "not a display name", "unix:/nonexistent/kelo-socket"}) {
        qputenv("DISPLAY", display);
        EXPECT_EQ(kelo::platform::makeLinuxPlatform(), nullptr) << display;
    }
    if (had)
        qputenv("DISPLAY", saved);
    else
        qunsetenv("DISPLAY");
}
