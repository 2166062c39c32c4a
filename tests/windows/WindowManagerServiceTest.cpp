/*
 * Tests WindowManagerService against FakePlatform. Listing filters raw window-server entries into
 * WindowInfo records and bounds. Window access resolves accessibility windows by number, sets
 * frames and reports what the window took, hit-tests by climbing parent windows, and finds an
 * app's focused window. Each test fills the fake window system and app list before it calls the
 * service. The last test passes the platform in, so icon lookups can be counted with and without
 * an AppIconCache.
 */
#include "windows/WindowManagerService.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::windows;
using kelo::platform::RawWindowEntry;
using kelo::test::FakePlatform;
using kelo::test::FakeWindowSystem;

namespace {

// Builds an ordinary entry: number n, pid 100, owner Editor, layer 0, title "doc n", 400 x 300
// bounds unless given.
RawWindowEntry entry(std::uint32_t n, Rect bounds = {0, 0, 400, 300}) {
    return {n, 100, QString("Editor"), 0, QString("doc %1").arg(n), bounds};
}

// Keeps listing order, so comparisons check order as well as membership.
std::vector<std::uint32_t> numbers(const std::vector<WindowInfo>& l) {
    std::vector<std::uint32_t> out;
    for (const auto& w : l)
        out.push_back(w.windowID);
    return out;
}

} // namespace

TEST(WindowListing, FiltersEveryEntryThatIsNotAnOrdinaryWindow) {
    FakePlatform p;
    p.apps.apps = {{100, "editor", "Editor"}};
    struct Case {
        const char* what;
        RawWindowEntry e;
        bool listed;
    };
    auto with = [](std::uint32_t n, auto change) {
        RawWindowEntry e = entry(n);
        change(e);
        return e;
    };
    // Only entries that have a number, pid, owner, layer 0 and finite bounds of at least 100 x 50
    // are listed. The owner must not be the exact name Dock or Kelo, and the pid must not be the
    // process's own. A missing title alone does not exclude, and lowercase "dock" passes.
    std::vector<Case> cases = {
        {"plain", entry(1), true},
        {"exactly 100 x 50", entry(2, {0, 0, 100, 50}), true},
        {"99.5 wide", entry(3, {0, 0, 99.5, 50}), false},
        {"49 high", entry(4, {0, 0, 100, 49}), false},
        {"no bounds", with(5, [](auto& e) { e.bounds.reset(); }), false},
        {"layer 3", with(6, [](auto& e) { e.layer = 3; }), false},
        {"no layer", with(7, [](auto& e) { e.layer.reset(); }), false},
        {"no number", with(8, [](auto& e) { e.number.reset(); }), false},
        {"no pid", with(9, [](auto& e) { e.ownerPid.reset(); }), false},
        {"no owner", with(10, [](auto& e) { e.ownerName.reset(); }), false},
        {"Dock", with(11, [](auto& e) { e.ownerName = "Dock"; }), false},
        {"Kelo by name", with(12, [](auto& e) { e.ownerName = "Kelo"; }), false},
        {"Kelo by pid", with(13, [&](auto& e) { e.ownerPid = p.apps.ownProcess; }), false},
        {"no name", with(14, [](auto& e) { e.name.reset(); }), true},
        {"NaN bounds", entry(15, {NAN, 0, 400, 300}), false},
        {"dock-like owner", with(16, [](auto& e) { e.ownerName = "dock"; }), true},
    };
    std::vector<RawWindowEntry> raw;
    std::vector<std::uint32_t> expected;
    for (const auto& c : cases) {
        raw.push_back(c.e);
        if (c.listed)
            expected.push_back(*c.e.number);
    }
    // Both listings apply the same filter and keep the raw order.
    p.windowSystem.scriptedList = raw;
    WindowManagerService wms;
    EXPECT_EQ(numbers(wms.listWindows()), expected);
    std::vector<std::uint32_t> bounds;
    for (const auto& b : wms.listWindowBounds())
        bounds.push_back(b.windowID);
    EXPECT_EQ(bounds, expected);
}

TEST(WindowListing, UntitledWindowTakesOwnerNameAndRecordsAreFresh) {
    FakePlatform p;
    // Fields are number, pid, owner, title and frame. The empty title here is replaced by the
    // owner name.
    p.windowSystem.add({1, 100, "Editor", "", {10, 20, 400, 300}});
    p.windowSystem.add({2, 200, "Mail", "Inbox", {0, 0, 500, 400}});
    p.apps.apps = {{100, "editor", "Editor"}};
    WindowManagerService wms;
    auto first = wms.listWindows();
    auto second = wms.listWindows();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].windowTitle, "Editor");
    EXPECT_EQ(first[0].appName, "Editor");
    EXPECT_EQ(first[0].bounds, (Rect{10, 20, 400, 300}));
    EXPECT_EQ(first[1].windowTitle, "Inbox");
    EXPECT_EQ(first[1].pid, 200);
    // Each listing makes new record ids. Records still compare equal because equality follows the
    // window number.
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(wms.listWindowBounds()[0].title, "Editor");
}

TEST(WindowListing, NoListFromTheServerGivesEmpty) {
    FakePlatform p;
    // The server giving no list at all yields empty results rather than an error.
    p.windowSystem.scriptedList = std::optional<std::vector<RawWindowEntry>>{};
    WindowManagerService wms;
    EXPECT_TRUE(wms.listWindows().empty());
    EXPECT_TRUE(wms.listWindowBounds().empty());
}

TEST(WindowAccess, AxWindowResolvesByNumberAndNoneWhenGone) {
    FakePlatform p;
    p.windowSystem.add({1, 100, "Editor", "same", {0, 0, 400, 300}});
    p.windowSystem.add({2, 100, "Editor", "same", {0, 0, 400, 300}});
    WindowManagerService wms;
    auto list = wms.listWindows();
    ASSERT_EQ(list.size(), 2u);
    // Two windows of one app share a title, and the number alone picks the second.
    EXPECT_EQ(wms.axWindow(list[1]), 2u); // not the app's first window of that title
    p.windowSystem.remove(2);
    // Once the window is gone the answer is none, not another window with the same title.
    EXPECT_EQ(wms.axWindow(list[1]), std::nullopt); // no fallback to another window
    EXPECT_EQ(wms.axWindow(list[0]), 1u);
}

TEST(WindowAccess, SetFrameAnswersWhatTheWindowTook) {
    FakePlatform p;
    p.windowSystem.add({1, 100, "Editor", "a", {0, 0, 400, 300}});
    auto& fixed = p.windowSystem.add({2, 100, "Editor", "b", {0, 0, 400, 300}});
    fixed.resizable = false;
    WindowManagerService wms;
    // The answer is the frame the window took. The non-resizable window moves but keeps 400 x 300,
    // and the unknown window 99 echoes the request.
    EXPECT_EQ(wms.setFrame(1, {10, 20, 500, 600}), (Rect{10, 20, 500, 600}));
    EXPECT_EQ(wms.setFrame(2, {10, 20, 500, 600}), (Rect{10, 20, 400, 300}));
    EXPECT_EQ(wms.setFrame(99, {1, 2, 300, 400}), (Rect{1, 2, 300, 400})); // gone
    // Counts requests so far, to show that non-finite frames are rejected before any request and
    // answer the window's current frame.
    const auto requests = p.windowSystem.frameRequests.size();
    EXPECT_EQ(wms.setFrame(1, {NAN, 0, 500, 600}), (Rect{10, 20, 500, 600}));
    EXPECT_EQ(wms.setFrame(1, {0, 0, INFINITY, 600}), (Rect{10, 20, 500, 600}));
    EXPECT_EQ(p.windowSystem.frameRequests.size(), requests);
}

TEST(WindowAccess, HitTestClimbsAtMost32Elements) {
    FakePlatform p;
    p.windowSystem.add({1, 100, "Editor", "a", {0, 0, 400, 300}});
    // A chain of toolkit windows below the client: 1 <- 1001 <- 1002 <- ...
    for (std::uint32_t i = 1; i <= 40; ++i) {
        FakeWindowSystem::Window node{1000 + i, 100, "Editor", "", {0, 0, 1, 1}};
        node.isClient = false;
        node.onScreen = false;
        // Node 1001 hangs under client 1, and each later node hangs under the one before it, up to
        // 1040.
        node.parent = i == 1 ? 1u : 1000 + i - 1;
        p.windowSystem.add(node);
    }
    WindowManagerService wms;
    struct Case {
        std::uint32_t hit;
        std::optional<std::uint32_t> window;
    } cases[] = {
        {1, 1},               // the client itself
        {1031, 1},            // 31 levels below: the 32nd element examined is the client
        {1032, std::nullopt}, // 32 levels below
        {1040, std::nullopt},
    };
    for (const auto& c : cases) {
        p.windowSystem.scriptedHit = [&](Point) { return std::optional(c.hit); };
        auto r = wms.hitTestWindow({10, 10});
        // Compares the window only and streams the hit number so a failing case names itself.
        EXPECT_EQ(r ? std::optional(r->window) : std::nullopt, c.window) << c.hit;
        if (r) {
            EXPECT_EQ(r->pid, 100);
        }
    }
    p.windowSystem.scriptedHit = [](Point) { return std::optional<std::uint32_t>{}; };
    // A point with no window under it yields nothing.
    EXPECT_FALSE(wms.hitTestWindow({10, 10})); // the desktop
}

TEST(WindowAccess, HitTestThroughADecorationFrame) {
    FakePlatform p;
    FakeWindowSystem::Window frame{50, 0, "", "", {0, 0, 402, 325}};
    frame.isClient = false;
    p.windowSystem.add(frame);
    FakeWindowSystem::Window client{1, 100, "Editor", "a", {0, 0, 402, 325}};
    client.parent = 50;
    p.windowSystem.add(client);
    // The hit lands on the non-client frame 50, whose child is the client. The result is client 1
    // with its pid 100, not the frame's pid 0.
    p.windowSystem.scriptedHit = [](Point) { return std::optional<std::uint32_t>(50); };
    auto r = WindowManagerService().hitTestWindow({10, 5});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->window, 1u);
    EXPECT_EQ(r->pid, 100);
}

TEST(WindowAccess, FocusedWindowOfFrontmostAndOtherApps) {
    FakePlatform p;
    p.apps.apps = {{100, "editor", "Editor"}, {200, "mail", "Mail"}};
    p.windowSystem.add({1, 100, "Editor", "front", {0, 0, 400, 300}});
    p.windowSystem.add({2, 200, "Mail", "tiny", {0, 0, 60, 30}});
    p.windowSystem.add({3, 200, "Mail", "big", {0, 0, 600, 400}});
    p.windowSystem.add({4, 100, "Editor", "small dialog", {0, 0, 80, 40}});
    p.apps.frontmostPid = 100;
    WindowManagerService wms;
    p.windowSystem.setActive(4);
    // The frontmost app's active window wins even at 80 x 40, below the listing's size filter.
    EXPECT_EQ(wms.focusedWindow(p.apps.apps[0]), 4u); // small but focused
    // For an app that is not frontmost, the topmost listed window is chosen. The 60 x 30 window is
    // too small to be listed.
    EXPECT_EQ(wms.focusedWindow(p.apps.apps[1]), 3u); // topmost listed
    p.windowSystem.find(4)->layer = 2;                // now a utility layer
    // A non-zero layer or no active window gives none, with no fallback to the frontmost app's
    // listed windows.
    EXPECT_EQ(wms.focusedWindow(p.apps.apps[0]), std::nullopt);
    p.windowSystem.setActive(std::nullopt);
    EXPECT_EQ(wms.focusedWindow(p.apps.apps[0]), std::nullopt);
}

// An app's icon is looked up once per listing, and with a cache once per process.
TEST(WindowListing, LooksUpEachAppsIconOnceAndACacheKeepsItForTheSameProcess) {
    FakePlatform p;
    p.apps.apps = {{100, "editor", "Editor"}, {200, "mail", "Mail"}};
    QImage editorIcon(16, 16, QImage::Format_ARGB32);
    editorIcon.fill(Qt::red);
    p.apps.icons = {{100, editorIcon}};
    p.windowSystem.add({1, 100, "Editor", "a", {0, 0, 400, 300}});
    p.windowSystem.add({2, 200, "Mail", "b", {0, 0, 400, 300}});
    p.windowSystem.add({3, 100, "Editor", "c", {0, 0, 400, 300}});
    WindowManagerService wms(&p);
    auto listed = wms.listWindows();
    // Three windows from two apps need only two lookups. Window 3 shares the editor's icon.
    EXPECT_EQ(p.apps.iconLookups, 2);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2].icon.pixelColor(0, 0), QColor(Qt::red));

    AppIconCache cache;
    // The first cached listing makes two lookups (4), and the second makes none.
    wms.listWindows(&cache);
    wms.listWindows(&cache);
    EXPECT_EQ(p.apps.iconLookups, 4) << "the second listing asks nothing";
    // The editor restarted under the same pid; mail quit.
    p.apps.apps = {{100, "editor", "Editor", true, 77}};
    p.windowSystem.remove(2);
    wms.listWindows(&cache);
    EXPECT_EQ(p.apps.iconLookups, 5);
    EXPECT_EQ(cache.size(), 1u);
}
