// The least a Qt Quick tray program can weigh on this machine: a bare application
// object and one small QML window drawn by the software scene graph, the renderer
// kelo uses. The footprint benchmark starts it on the same desktop as kelo and reads
// its resident memory, so kelo's figures can be told apart from what Qt, the font
// stack and the libraries cost anyway.
//
//   kelo-qt-floor [--widgets]
//
// --widgets makes the application object a QApplication, as kelo's is. Prints
// "floor shown" once the window's first frame is on screen, then runs until killed.

#include <QApplication>
#include <QGuiApplication>
#include <QQuickView>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QUICK_BACKEND", "software");
    const bool widgets = argc > 1 && std::strcmp(argv[1], "--widgets") == 0;
    std::unique_ptr<QGuiApplication> app;
    if (widgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);

    // A panel-like view: a filled card with one line of text, the font stack loaded.
    QQuickView view;
    view.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/kelo/floor/FloorView.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.resize(360, 120);
    bool told = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&told] {
        if (told)
            return;
        told = true;
        std::puts("floor shown");
        std::fflush(stdout);
    });
    view.show();
    return app->exec();
}
