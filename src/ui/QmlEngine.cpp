#include "ui/QmlEngine.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace kelo::ui {

namespace {
QQmlEngine* engine = nullptr;

void deleteEngine() {
    // Its garbage-collected heap holds strings and values nothing else points
    // to: they go with it, as the application object goes, after every view
    // but the shared overlays' (never drawn again by then).
    delete engine;
    engine = nullptr;
}
} // namespace

QQmlEngine& sharedQmlEngine() {
    if (!engine) {
        engine = new QQmlEngine;
        qAddPostRoutine(deleteEngine);
    }
    return *engine;
}

} // namespace kelo::ui
