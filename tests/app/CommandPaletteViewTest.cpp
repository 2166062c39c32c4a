/*
 * Loads the real command palette QML view into a PanelWindow over a fake platform and checks which
 * named items are visible as CommandPaletteState changes. The fixture passes one state and one
 * thumbnail cache both to the view, as initial properties, and to the "palette" image provider, so
 * the view and the provider read the same objects. Each test calls state.refresh() before it looks
 * at rows.
 */
#include "app/PanelWindow.h"

#include "FakePlatform.h"

#include "switching/CommandPaletteState.h"
#include "switching/PaletteImageProvider.h"
#include "switching/SwitchingViews.h"
#include "switching/WindowThumbnails.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

using namespace kelo;
using namespace kelo::app;
using kelo::test::FakePlatform;

namespace {

const QUrl kPalette = switching::paletteViewUrl();

// The real palette view on the fakes: Editor (two windows) and Mail (one).
struct PaletteView : ::testing::Test {
    FakePlatform p;
    // hud and state take pointers into p, so they must be declared after it: declaration order is
    // construction order.
    switching::HUDState hud{&p.apps};
    switching::CommandPaletteState state{&p, &hud};
    switching::WindowThumbnails thumbnails{&p};
    QQmlEngine engine;
    std::unique_ptr<PanelWindow> window;

    void SetUp() override {
        p.screenList.setSingle(1920, 1080);
        p.apps.apps = {test::runningApp(100, "Editor"), test::runningApp(200, "Mail")};
        p.windowSystem.add({1, 100, "Editor", "notes.txt", {0, 0, 600, 400}});
        p.windowSystem.add({2, 200, "Mail", "Inbox", {0, 0, 500, 400}});
        p.windowSystem.add({3, 100, "Editor", "todo.txt", {0, 0, 600, 400}});
        // Only Editor's windows 1 and 3 get capture sizes. The second test expects exactly two
        // capture requests, both for the opened Editor group.
        p.capture.sizes = {{1, Size{600, 400}}, {3, Size{600, 400}}};
        // The engine takes ownership of the provider. It is added before the view is built so that
        // image requests from the QML can find it.
        engine.addImageProvider(QStringLiteral("palette"),
                                new switching::PaletteImageProvider(state, thumbnails));
        window = std::make_unique<PanelWindow>(
            engine, p.screenList, kPalette,
            QVariantMap{{"paletteState", QVariant::fromValue(&state)},
                        {"thumbnails", QVariant::fromValue(&thumbnails)}},
            "Command Palette");
    }
    QQuickItem* root() { return qobject_cast<QQuickItem*>(window->contentRoot()); }
    // The visible items of that name, in tree order.
    std::vector<QQuickItem*> visible(const QString& name) {
        std::vector<QQuickItem*> out;
        // The lambda is held in a std::function so it can call itself recursively for each child,
        // depth first.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            // Returning here skips the whole subtree of a hidden item, so its children are never
            // counted.
            if (!item->isVisible())
                return;
            if (item->objectName() == name)
                out.push_back(item);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(root());
        return out;
    }
};

} // namespace

TEST_F(PaletteView, NoWindowsShowsTheEmptyText) {
    // All windows are removed before the first refresh, so the state's first listing finds none.
    p.windowSystem.remove(1);
    p.windowSystem.remove(2);
    p.windowSystem.remove(3);
    ASSERT_TRUE(window->isValid());
    state.refresh();
    EXPECT_EQ(visible("emptyText").size(), 1u);
    EXPECT_TRUE(visible("groupRow").empty());
}

TEST_F(PaletteView, TheSelectedGroupOpensIntoItsWindowsWithTheirPictures) {
    ASSERT_TRUE(window->isValid());
    state.refresh(); // Editor first: the first group seen
    EXPECT_TRUE(visible("emptyText").empty());
    EXPECT_EQ(visible("windowRow").size(), 2u);
    EXPECT_EQ(visible("groupRow").size(), 1u) << "Mail stays one row";
    EXPECT_TRUE(visible("thumbnail").empty()) << "no picture yet: the icon stands in";
    // The two requests are for Editor's windows 1 and 3. Mail's window is not shown because its
    // group stays closed.
    ASSERT_EQ(p.capture.requests.size(), 2u) << "one capture a shown window";
    p.capture.finishAll();
    EXPECT_EQ(visible("thumbnail").size(), 2u);

    state.moveSelection(+1);
    // The second step lands on Mail, which collapses Editor back into a single group row.
    state.moveSelection(+1); // on to Mail: Editor closes
    EXPECT_TRUE(visible("windowRow").empty());
    EXPECT_EQ(visible("groupRow").size(), 2u);

    // The next opening asks for new pictures of the same windows.
    thumbnails.removeAllObjects();
    state.refresh();
    EXPECT_TRUE(visible("thumbnail").empty());
    EXPECT_EQ(p.capture.requests.size(), 4u);
}
