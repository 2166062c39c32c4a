#include <QGuiApplication>

#include <gtest/gtest.h>

// For test programs whose views are Qt Quick windows (offscreen here). The
// application object lives on this stack and goes once the tests have run, so
// what goes with it goes too: the program's one QML engine, and with it the
// strings and values only that engine's heap points to, which the leak check
// would otherwise count as lost.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the tests' windows handed to deleteLater goes before the application.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
