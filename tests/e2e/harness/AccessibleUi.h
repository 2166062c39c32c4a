#pragma once

#include "XProbe.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kelo::e2e {

class Desktop;

// One control of a Qt program as a screen reader sees it: what it is ("check box",
// "slider", "push button", "page tab", "alert message"), its name and description, where it
// is on the screen and its state.
struct AccessibleControl {
    QString role;
    QString name;
    QString description;
    XRect extents;               // root coordinates
    bool showing = false;        // on screen: not on a pane behind another, nor scrolled away
    bool checked = false;        // a switch that is on
    bool selected = false;       // the current tab
    std::optional<double> value; // a slider's
    QPoint centre() const {
        return {extents.x + extents.width / 2, extents.y + extents.height / 2};
    }
};

// The controls Qt programs on a Desktop made with `accessibility` publish on its
// accessibility bus (AT-SPI), read as a screen reader reads them: a test finds a
// control by its role and name, clicks where it is and reads its state back, instead
// of clicking fixed points of a layout.
class AccessibleUi {
public:
    // Connects to the desktop's accessibility bus; nothing (with `error`) when it has none.
    static std::unique_ptr<AccessibleUi> connect(Desktop& desktop, QString* error = nullptr);
    ~AccessibleUi();

    // Every control in the window of that title (of any program on the bus), in the
    // order the program lists them; empty while no such window is published.
    std::vector<AccessibleControl> controls(const QString& windowTitle);
    // The one showing control of that role and name in that window, or nothing.
    std::optional<AccessibleControl> find(const QString& windowTitle, const QString& role,
                                          const QString& name);

private:
    explicit AccessibleUi(QString connectionName);
    QString m_connection;
};

} // namespace kelo::e2e
