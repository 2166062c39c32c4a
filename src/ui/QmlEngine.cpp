#include "ui/QmlEngine.h"

#include <QQmlEngine>

namespace kelo::ui {

QQmlEngine& sharedQmlEngine() {
    // Never deleted: a view outliving its engine would be left with dead types,
    // and the last views go only as the process ends.
    static auto* engine = new QQmlEngine;
    return *engine;
}

} // namespace kelo::ui
