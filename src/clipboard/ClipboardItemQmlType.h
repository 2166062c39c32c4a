#pragma once

#include "store/ClipboardItem.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace kelo::clipboard {

// A clipboard entry as the history's rows read it: the store's own object, named
// for the history's view.
struct ClipboardItemQmlType {
    Q_GADGET
    QML_FOREIGN(kelo::store::ClipboardItem)
    QML_NAMED_ELEMENT(ClipboardItem)
    QML_UNCREATABLE("The store makes clipboard entries")
};

} // namespace kelo::clipboard
