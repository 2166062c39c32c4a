#include "platform/x11/AppActivationFilter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using kelo::platform::Pid;
using kelo::platform::RunningApp;
using kelo::platform::x11::AppActivationFilter;

namespace {

// Answers the apps in `listed`, counting the questions.
struct FakeApps {
    std::set<Pid> listed;
    int asked = 0;
    AppActivationFilter::Resolve resolve() {
        return [this](Pid pid) -> std::optional<RunningApp> {
            ++asked;
            if (!listed.count(pid))
                return std::nullopt;
            RunningApp app;
            app.pid = pid;
            app.name = QStringLiteral("App %1").arg(pid);
            return app;
        };
    }
};

std::vector<Pid> reportsFor(AppActivationFilter& filter, FakeApps& apps,
                            const std::vector<Pid>& activations) {
    std::vector<Pid> out;
    for (Pid pid : activations)
        if (auto app = filter.activated(pid, apps.resolve()))
            out.push_back(app->pid);
    return out;
}

} // namespace

TEST(AppActivationFilter, ReportsOncePerChangeOfAppStartingFromTheFrontmost) {
    FakeApps apps{{10, 20, 30}};
    AppActivationFilter filter(10);
    EXPECT_EQ(reportsFor(filter, apps, {10, 20, 20, 30, 10, 10}), (std::vector<Pid>{20, 30, 10}));
}

TEST(AppActivationFilter, AnAppNotYetListedIsReportedAtItsNextActivation) {
    FakeApps apps{{10}};
    AppActivationFilter filter(10);
    // 20's window is active before it is listed: nothing to report, and 10 is
    // still the app last reported.
    EXPECT_EQ(reportsFor(filter, apps, {20}), std::vector<Pid>{});
    apps.listed.insert(20);
    EXPECT_EQ(reportsFor(filter, apps, {20}), std::vector<Pid>{20});
    // Back to 10 after an unnamed one in between: 20 was the last reported.
    EXPECT_EQ(reportsFor(filter, apps, {30, 10}), std::vector<Pid>{10});
    // And an unnamed one between two activations of the same app reports nothing.
    EXPECT_EQ(reportsFor(filter, apps, {30, 10}), std::vector<Pid>{});
}

TEST(AppActivationFilter, NoPidAndTheSameAppAskNothing) {
    FakeApps apps{{10}};
    AppActivationFilter filter(10);
    EXPECT_EQ(reportsFor(filter, apps, {0, 10}), std::vector<Pid>{});
    EXPECT_EQ(apps.asked, 0);
}
