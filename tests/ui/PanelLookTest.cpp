/*
 * Loads the panel's search field and palette-driven colours from an inline QML scene into a
 * window, then checks what the field shows and focuses. It also checks how the colours react to
 * `QGuiApplication::setPalette`. Each test restores the application palette afterwards, so a
 * palette one test sets does not leak into the next.
 */
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A search field and the colours, in a window the test can type into.
const char* kScene = R"(
import QtQuick
import Kelo.Ui
Item {
    width: 300; height: 80
    property alias field: field
    property bool dark: PanelColors.dark
    property color fieldFill: PanelColors.fieldFill
    property color selectionFill: PanelColors.selectionFill
    property color surface: PanelColors.surface
    property color cardFill: PanelColors.cardFill
    PanelSearchField { id: field; width: 300; placeholder: "Search windows" }
}
)";

struct Look : ::testing::Test {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    // The palette is captured when the fixture is built and restored in `TearDown`.
    QPalette saved = QGuiApplication::palette();

    void SetUp() override {
        QQmlComponent c(&engine);
        c.setData(kScene, QUrl("qrc:/test/Scene.qml"));
        ASSERT_TRUE(c.isReady()) << c.errorString().toStdString();
        // `create` hands ownership to the caller, which is held here. The cast yields null if the
        // root is not an item, and the next assertion catches that.
        root.reset(qobject_cast<QQuickItem*>(c.create()));
        ASSERT_TRUE(root);
        // Parenting the item to the window's content item is what puts it in the shown window, so
        // that its visibility and focus are real.
        root->setParentItem(window.contentItem());
        window.resize(300, 80);
        window.show();
    }
    void TearDown() override { QGuiApplication::setPalette(saved); }
    QObject* field() { return root->property("field").value<QObject*>(); }
    // Searches the field's descendants for the item whose text equals the placeholder string, and
    // returns null if there is none.
    QQuickItem* placeholder() {
        for (auto* t : field()->findChildren<QQuickItem*>())
            if (t->property("text").toString() == "Search windows")
                return t;
        return nullptr;
    }
};

} // namespace

TEST_F(Look, PlaceholderShowsOnlyWhileTheTextIsEmpty) {
    ASSERT_TRUE(placeholder());
    EXPECT_TRUE(placeholder()->isVisible());
    field()->setProperty("text", "ed");
    EXPECT_FALSE(placeholder()->isVisible());
    field()->setProperty("text", "");
    EXPECT_TRUE(placeholder()->isVisible());
}

// Setting the field's `focused` property must give active focus to the inner input item, which the
// field exposes as `input`.
TEST_F(Look, FocusRequestPutsTheCursorInTheField) {
    auto* input = field()->property("input").value<QQuickItem*>();
    ASSERT_TRUE(input);
    field()->setProperty("focused", true);
    EXPECT_TRUE(input->hasActiveFocus());
}

// A dark Window colour makes `dark` true. In that case the field fill is a white tint at about 6%
// alpha, and the selection is the Highlight colour at about 18% alpha. A light Window colour
// switches the field fill to a black tint.
TEST_F(Look, AppearanceAndAccentFollowThePalette) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setColor(QPalette::Highlight, QColor(255, 0, 0));
    QGuiApplication::setPalette(dark);
    // Lets the palette change reach the QML bindings before they are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(root->property("dark").toBool());
    auto fill = root->property("fieldFill").value<QColor>();
    EXPECT_EQ(fill.red(), 255); // a light tint on a dark card
    EXPECT_NEAR(fill.alphaF(), 0.06, 0.01);
    auto selection = root->property("selectionFill").value<QColor>();
    EXPECT_EQ(selection.red(), 255);
    EXPECT_EQ(selection.green(), 0);
    EXPECT_NEAR(selection.alphaF(), 0.18, 0.01);

    QPalette light;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QGuiApplication::setPalette(light);
    QCoreApplication::processEvents();
    EXPECT_FALSE(root->property("dark").toBool());
    EXPECT_EQ(root->property("fieldFill").value<QColor>().red(), 0);
}

// For each Window colour, the surface is an opaque colour, and the card uses the same RGB at about
// 94% alpha.
TEST_F(Look, TheCardIsTheOpaqueSurfaceSeenThroughALittle) {
    struct Case {
        QColor window;
        QColor surface;
    };
    for (const Case& c : {Case{QColor(30, 30, 32), QColor("#29292b")},
                          Case{QColor(240, 240, 240), QColor("#f7f7f7")}}) {
        QPalette palette;
        palette.setColor(QPalette::Window, c.window);
        QGuiApplication::setPalette(palette);
        QCoreApplication::processEvents();
        const auto surface = root->property("surface").value<QColor>();
        const auto card = root->property("cardFill").value<QColor>();
        EXPECT_EQ(surface, c.surface) << c.window.name().toStdString();
        EXPECT_EQ(card.rgb(), c.surface.rgb()) << c.window.name().toStdString();
        EXPECT_NEAR(card.alphaF(), 0.94, 0.01);
    }
}
