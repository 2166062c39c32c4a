#pragma once

#include "Desktop.h"

#include <gtest/gtest.h>

namespace kelo::e2e {

// Base fixture for end-to-end tests: a fresh private desktop per test, skipped (with the
// reason) only when Xvfb or the window manager is not installed. Members a test adds in a subclass
// are destroyed before the desktop.
class DesktopTest : public ::testing::Test {
protected:
    // Override to ask for a tray panel, a compositor or another screen size.
    virtual DesktopOptions desktopOptions() const { return {}; }

    void SetUp() override {
        if (auto missing = Desktop::missingPrerequisite(desktopOptions()))
            GTEST_SKIP() << qPrintable(*missing);
        QString error;
        desktop = Desktop::start(desktopOptions(), &error);
        ASSERT_TRUE(desktop) << "test desktop did not start: " << qPrintable(error);
    }

    // Opens a client and fails the test (returning null) when it does not appear.
    std::unique_ptr<TestClient> openClient(const ClientOptions& options = {}) {
        QString error;
        auto client = desktop->openClient(options, &error);
        EXPECT_TRUE(client) << qPrintable(error);
        return client;
    }

    std::unique_ptr<Desktop> desktop;
};

} // namespace kelo::e2e
