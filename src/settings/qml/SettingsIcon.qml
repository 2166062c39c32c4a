import QtQuick

// One of the settings window's symbols, by name.
Image {
    property string name
    width: 16
    height: 16
    sourceSize: Qt.size(32, 32)
    source: name ? "qrc:/kelo/settings/icons/" + name + ".svg" : ""
}
