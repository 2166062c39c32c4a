import QtQuick

// A bundled symbol by name, drawn at `size` points.
Image {
    property string name
    property real size: 13
    source: name.length > 0 ? "qrc:/kelo/dashboard/icons/" + name + ".svg" : ""
    sourceSize.width: Math.ceil(size)
    sourceSize.height: Math.ceil(size)
    width: size
    height: size
    fillMode: Image.PreserveAspectFit
    smooth: true
}
