#pragma once

class QQmlEngine;

namespace kelo::ui {

// The one QML engine every view of the program is made in: the panels, the
// dashboard, the settings window, the snap preview, the drag target list and the
// cleaning veil. An engine carries its own copy of every QML type and script it
// has loaded (Qt Quick's own among them) and its own heap, so each further engine
// would cost memory again for the same things. What differs from one view to
// another reaches it as its own initial properties or a context of its own, never
// through the engine's root context.
//
// Made on first use, once a QGuiApplication exists, and deleted as the
// application object goes: its garbage-collected heap holds strings and values
// nothing else points to, which go with it. Windows that live as long as the
// process (the shared overlays) keep views of it until then, never drawn again
// by that time. Main thread only.
QQmlEngine& sharedQmlEngine();

} // namespace kelo::ui
