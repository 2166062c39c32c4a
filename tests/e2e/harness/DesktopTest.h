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

// A fixture of `Base` (DesktopTest or one derived from it) run under each window
// manager of its parameter:
//   using OnPanels = PerWindowManager<DesktopTest>;
//   INSTANTIATE_TEST_SUITE_P(Wms, OnPanels, ::testing::Values(WindowManager::icewm),
//                            windowManagerName);
template <class Base>
class PerWindowManager : public Base, public ::testing::WithParamInterface<WindowManager> {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o = Base::desktopOptions();
        o.windowManager = this->GetParam();
        return o;
    }
};

inline std::string windowManagerName(const ::testing::TestParamInfo<WindowManager>& info) {
    return programOf(info.param).toStdString();
}

} // namespace kelo::e2e
