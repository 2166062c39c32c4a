import QtQuick

// A bundled symbol by name, drawn at `size` points.
Image {
    id: symbol
    property string name
    property real size: 13
    source: symbol.name.length > 0 ? Qt.resolvedUrl("icons/" + symbol.name + ".svg") : ""
    sourceSize.width: Math.ceil(size)
    sourceSize.height: Math.ceil(size)
    width: size
    height: size
    fillMode: Image.PreserveAspectFit
    smooth: true
}
