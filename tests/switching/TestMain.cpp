#include <QGuiApplication>

#include <gtest/gtest.h>

// The switcher's state objects are QObjects with queued connections: they need
// an application object.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
