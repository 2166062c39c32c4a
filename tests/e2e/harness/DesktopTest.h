#pragma once

#include "Desktop.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kelo::e2e {

// Ends the current test for want of `why` (a program the desktop needs, "Xvfb is not
// installed"): a failure that names it under the test command and in CI
// (requiredPrerequisites()), where a skipped test would count as a pass; elsewhere a
// skip, said on stderr too, so that a developer's run without Xvfb shows what it left
// out. Use it in SetUp() or a test body.
#define KELO_E2E_MISSING(why)                                                                      \
    do {                                                                                           \
        const QString kelo_e2e_why = (why);                                                        \
        if (::kelo::e2e::requiredPrerequisites())                                                  \
            GTEST_FAIL() << "missing prerequisite: " << qPrintable(kelo_e2e_why);                  \
        std::fprintf(stderr, "**** end-to-end test SKIPPED, not run: %s\n",                        \
                     qPrintable(kelo_e2e_why));                                                    \
        GTEST_SKIP() << qPrintable(kelo_e2e_why);                                                  \
    } while (false)

// Base fixture for end-to-end tests: a fresh private desktop per test, ended by
// KELO_E2E_MISSING when Xvfb or the window manager is not installed. Members a test
// adds in a subclass are destroyed before the desktop.
class DesktopTest : public ::testing::Test {
protected:
    // Override to ask for a tray panel, a compositor or another screen size.
    virtual DesktopOptions desktopOptions() const { return {}; }

    void SetUp() override {
        if (auto missing = Desktop::missingPrerequisite(desktopOptions()))
            KELO_E2E_MISSING(*missing);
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
