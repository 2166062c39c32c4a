import QtQuick

// One of the settings window's symbols, by name.
Image {
    id: icon
    property string name
    width: 16
    height: 16
    sourceSize.width: 32
    sourceSize.height: 32
    source: icon.name ? Qt.resolvedUrl("icons/" + icon.name + ".svg") : ""
}
